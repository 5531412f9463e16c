// Turns a builder's description into PDF bytes.
#pragma once

#include <string>

#include "BuilderState.h"

namespace testsupport {

class DocumentWriter {
public:
    explicit DocumentWriter(const PdfBuilder::Impl& state) : state_(state) {}
    std::string write();

private:
    const PdfBuilder::Impl& state_;
};

} // namespace testsupport
