// What a PdfBuilder has been told, kept as plain values until the document is written.
#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "testsupport/PdfBuilder.h"

namespace testsupport {

struct RawObject {
    std::string text;
};

struct RawStream {
    std::string dictionary;
    std::string data;
};

// A Ref reserved by newRef() and never defined becomes null.
using ObjectRequest = std::variant<std::monostate, StandardFont, TrueTypeFont, NonEmbeddedFont,
                                   CidFont, Type3Font, Image, Form, RawObject, RawStream>;

struct PdfBuilder::Impl {
    std::vector<Page> pages;
    PageTree pageTree;
    Resources resources;
    std::vector<ObjectRequest> objects; // Ref{n} is objects[n - 1]

    std::vector<OutlineItem> outlines;
    OutlineCycle outlineCycle = OutlineCycle::None;
    struct NamedDest {
        std::string name;
        Dest dest;
        bool inCatalogDests = false;
    };
    std::vector<NamedDest> namedDests;
    std::vector<Thread> threads;
    std::vector<EmbeddedFile> embeddedFiles;
    int embeddedFilesPerLeaf = 0;
    std::vector<std::pair<std::string, std::string>> info; // key, raw PDF value
    std::optional<std::string> xmp;
    std::vector<std::pair<std::string, std::string>> catalog;

    std::string version = "1.7";
    bool compress = true;
    bool objectStreams = false;
    std::optional<Encryption> encryption;
    std::vector<std::function<void(QPDF&)>> hooks;
};

} // namespace testsupport
