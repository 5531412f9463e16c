// Loads the input as an XML document; whatever loads must save, and the saved text must load
// again into the same tree and save to the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <qxcommon/QXDocument.h>
#include <qxcommon/QXXmlException.h>

#include "XmlTreeText.h"

using namespace QXCommonNS;

namespace {

[[noreturn]] void fault(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

std::string saved(const QXDocument& doc, const icu::UnicodeString& indent = {}) {
    std::ostringstream out;
    if (!doc.save(out, indent)) fault("a loaded document could not be saved", CorvaneFuzz::XmlTreeText::ofTree(doc, true), "");
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = makeQX<QXDocument>();
    try {
        doc->loadFromMemory(reinterpret_cast<const char*>(data), size);
    } catch (const QXXmlException&) {
        // A refused load leaves the document as it was: empty.
        if (doc->getFirstChild()) fault("a refused load left nodes behind", CorvaneFuzz::XmlTreeText::ofTree(*doc, true), "");
        return 0;
    }
    if (!doc->getDocumentElement()) fault("a document loaded without a root element", "", "");

    const std::string tree = CorvaneFuzz::XmlTreeText::ofTree(*doc, true);
    const std::string text = saved(*doc);

    auto again = makeQX<QXDocument>();
    try {
        again->loadFromMemory(text.data(), text.size());
    } catch (const QXXmlException& e) {
        fault("the saved document does not load again", text, e.what());
    }
    const std::string treeAgain = CorvaneFuzz::XmlTreeText::ofTree(*again, true);
    if (tree != treeAgain) fault("the reloaded tree differs", tree, treeAgain);
    const std::string textAgain = saved(*again);
    if (text != textAgain) fault("saving the reloaded document gives other text", text, textAgain);

    // Indented, the text gains white space but must still load.
    const std::string indented = saved(*doc, u"\t");
    try {
        makeQX<QXDocument>()->loadFromMemory(indented.data(), indented.size());
    } catch (const QXXmlException& e) {
        fault("the document saved with indentation does not load again", indented, e.what());
    }

    // The same input appended below the root of another document reads the same.
    auto host = makeQX<QXDocument>();
    host->loadFromMemory("<host/>", 7);
    try {
        host->loadFromMemory(reinterpret_cast<const char*>(data), size, host->getDocumentElement().get());
    } catch (const QXXmlException& e) {
        fault("input that loads as a document does not load below an element", tree, e.what());
    }
    const std::string below = CorvaneFuzz::XmlTreeText::ofTree(*host->getDocumentElement(), true);
    if (below != tree) fault("loading below an element reads other nodes", tree, below);
    return 0;
}
