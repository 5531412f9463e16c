// Document-level structures: information, metadata, outlines, destinations, threads, files.
#pragma once

#include "BuildContext.h"

namespace testsupport {

class StructureWriter {
public:
    explicit StructureWriter(BuildContext& context) : context_(context) {}
    void writeAll();

private:
    void writeInfo();
    void writeMetadata();
    void writeOutlines();
    void writeNamedDestinations();
    void writeThreads();
    void writeEmbeddedFiles();
    void writeCatalogEntries();

    QPDFObjectHandle namesDictionary();

    BuildContext& context_;
};

}  // namespace testsupport
