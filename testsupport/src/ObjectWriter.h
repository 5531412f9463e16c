// Fills the placeholder of every Ref with the object its description asks for.
#pragma once

#include "BuildContext.h"

namespace testsupport {

class ObjectWriter {
public:
    explicit ObjectWriter(BuildContext& context) : context_(context) {}
    void writeAll();

private:
    void write(Ref ref, const ObjectRequest& request);
    void writeForm(QPDFObjectHandle stream, const Form& form);
    void writeRaw(QPDFObjectHandle shell, const RawObject& raw, Ref ref);
    void writeRawStream(QPDFObjectHandle stream, const RawStream& raw, Ref ref);

    BuildContext& context_;
};

// Copies every key of built into the indirect dictionary shell.
void fillDictionary(QPDFObjectHandle shell, QPDFObjectHandle built);

} // namespace testsupport
