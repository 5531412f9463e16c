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
    QPDFObjectHandle destination(const Dest& dest);
    bool isCatalogDest(const std::string& name) const;
    // Makes the items as children of parent and returns the first.
    QPDFObjectHandle outlineItems(const std::vector<OutlineItem>& items, QPDFObjectHandle parent);
    static int visibleCount(const OutlineItem& item);
    QPDFObjectHandle nameTree(std::vector<std::pair<std::string, QPDFObjectHandle>> entries, int perLeaf);

    BuildContext& context_;
};

} // namespace testsupport
