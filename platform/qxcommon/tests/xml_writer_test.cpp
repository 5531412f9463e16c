#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "qxcommon/QXDocument.h"
#include "qxcommon/QXString.h"
#include "qxcommon/QXTempFile.h"
#include "qxcommon/QXXmlException.h"
#include "qxcommon/QXXmlNames.h"
#include "qxcommon/QXXmlRecording.h"
#include "qxcommon/QXXmlUtil.h"

using namespace QXCommonNS;
namespace fs = std::filesystem;

namespace {

const icu::UnicodeString kNs(u"http://corvane.example/names/PDF/QXPDFXML");

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

QXPtr<QXDocument> parse(const std::string& xml) {
    auto doc = makeQX<QXDocument>();
    doc->loadFromMemory(xml.data(), xml.size());
    return doc;
}

// A folder of its own for each test that writes files.
struct TempFolder {
    icu::UnicodeString uuidFolder = QXTempFile::getTempFileInUUIDDirectory(u"");
    fs::path path{toUTF8(uuidFolder)};
    ~TempFolder() { QXTempFile::removeUUIDDirectory(uuidFolder); }
};

TEST(QXXmlSerializerTest, ValuesAndTextRoundTripThroughTheParser) {
    struct Case {
        const char* name;
        icu::UnicodeString value;    // written as attribute and as text
        icu::UnicodeString expected; // read back
    };
    const Case cases[] = {
        {"markup characters", u"a & b < c > d \" e ' f", u"a & b < c > d \" e ' f"},
        {"entity lookalikes", u"&amp; &#60; &lt;", u"&amp; &#60; &lt;"},
        {"white space kept", u"tab\there\nline\r\nend  ", u"tab\there\nline\r\nend  "},
        {"non-ASCII", u"日本語テキスト é ✓ 😀", u"日本語テキスト é ✓ 😀"},
        {"controls become U+FFFD", u"a\u0001b\u001Fc\uFFFEd", u"a\uFFFDb\uFFFDc\uFFFDd"},
        {"unpaired surrogates become U+FFFD", icu::UnicodeString(u"x") + char16_t(0xD800) + u"y" + char16_t(0xDC00),
         icu::UnicodeString(u"x\uFFFDy\uFFFD")},
        {"CDATA end marker", u"]]> and ]]", u"]]> and ]]"},
        {"empty", u"", u""},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        QXPtr<QXXmlSerializer> w = QXXmlUtil::createXmlSerializer();
        ASSERT_TRUE(w->setOutput(out, u"UTF-8"));
        ASSERT_TRUE(w->startDocument());
        ASSERT_TRUE(w->startElement(u"", u"root"));
        ASSERT_TRUE(w->attribute(u"", u"v", c.value)) << c.name;
        ASSERT_TRUE(w->characters(c.value)) << c.name;
        ASSERT_TRUE(w->endElement(u"", u"root"));
        ASSERT_TRUE(w->endDocument()) << c.name << ": " << w->getErrorMessage();

        QXPtr<QXDocument> doc;
        ASSERT_NO_THROW(doc = parse(out.str())) << c.name << ": " << out.str();
        QXPtr<QXElement> root = doc->getDocumentElement();
        EXPECT_EQ(root->getAttribute(u"v").getStringValue(), c.expected) << c.name;
        EXPECT_EQ(root->getInnerText(), c.expected) << c.name;
    }
}

TEST(QXXmlSerializerTest, WritesInCallOrderWithDeclaredPrefix) {
    std::ostringstream out;
    QXPtr<QXXmlSerializer> w = QXXmlUtil::createXmlSerializer();
    w->setOutput(out);
    w->startDocument(u"", u"");
    w->declarePrefix(u"qxp", kNs);
    w->startElement(kNs, QXName(u"document"));
    w->attribute(kNs, QXName(u"page-count"), u"2");
    w->attribute(kNs, QXName(u"title"), u"");
    w->attribute(u"", u"plain", u"p");
    w->startElement(kNs, QXName(u"page"));
    w->attribute(kNs, QXName(u"width"), u"595.28");
    w->attribute(kNs, QXName(u"height"), u"841.89");
    w->endElement(kNs, QXName(u"page"));
    w->startElement(u"", u"other");
    w->characters(u"x");
    w->endElement(u"", u"other");
    w->endElement(kNs, QXName(u"document"));
    ASSERT_TRUE(w->endDocument()) << w->getErrorMessage();
    EXPECT_EQ(out.str(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<qxp:document xmlns:qxp=\"http://corvane.example/names/PDF/QXPDFXML\" qxp:page-count=\"2\" "
              "qxp:title=\"\" plain=\"p\"><qxp:page qxp:width=\"595.28\" qxp:height=\"841.89\"/>"
              "<other>x</other></qxp:document>");

    QXPtr<QXDocument> doc = parse(out.str());
    QXPtr<QXElement> root = doc->getDocumentElement();
    EXPECT_EQ(root->getNamespaceURI().toString(), kNs);
    EXPECT_EQ(root->getAttributeNS(kNs, u"page-count").getIntegerValue(), 2);
    EXPECT_FALSE(root->getAttributeNS(kNs, u"title").isNull()); // present, empty
    EXPECT_TRUE(root->getAttributeNS(kNs, u"missing").isNull());
    EXPECT_TRUE(root->getAttributeNS(kNs, u"plain").isNull()); // written without namespace
}

TEST(QXXmlSerializerTest, NamespacesWithoutDeclarationGetOne) {
    std::ostringstream out;
    QXPtr<QXXmlSerializer> w = QXXmlUtil::createXmlSerializer();
    w->setOutput(out);
    w->startElement(u"urn:a", u"root"); // default namespace
    w->attribute(u"urn:b", u"x", u"1"); // attributes need a prefix
    w->attribute(u"urn:b", u"y", u"2"); // the same one again
    w->startElement(u"", u"plain");     // leaves the default namespace
    w->endElement();
    w->startElement(u"urn:c", u"deep", u"c"); // the preferred prefix
    w->attribute(QXXmlNames::XML_NAMESPACE, u"lang", u"ja");
    w->endElement();
    w->endElement();
    ASSERT_TRUE(w->endDocument()) << w->getErrorMessage() << out.str();
    EXPECT_EQ(out.str(), "<root xmlns=\"urn:a\" xmlns:ns1=\"urn:b\" ns1:x=\"1\" ns1:y=\"2\">"
                         "<plain xmlns=\"\"/><c:deep xmlns:c=\"urn:c\" xml:lang=\"ja\"/></root>");
    QXPtr<QXDocument> doc = parse(out.str());
    QXPtr<QXElement> root = doc->getDocumentElement();
    EXPECT_EQ(root->getAttributeNS(u"urn:b", u"y").getStringValue(), icu::UnicodeString(u"2"));
    QXPtr<QXElement> plain = root->getFirstChildElement();
    EXPECT_TRUE(plain->getNamespaceURI().isEmpty());
    EXPECT_EQ(plain->getNextSiblingElement()->getNamespaceURI().toString(), icu::UnicodeString(u"urn:c"));
}

TEST(QXXmlSerializerTest, PrefixedNamesWithDeclarationAttribute) {
    // Writers that spell the prefix themselves and declare it as an attribute.
    std::ostringstream out;
    QXPtr<QXXmlSerializer> w = QXXmlUtil::createXmlSerializer();
    w->setIndentation(u"");
    w->setOutput(out, u"");
    w->startDocument(u"", u"");
    w->characters(u"\n");
    w->startElement(u"", u"qxp:contents");
    w->attribute(u"", u"xmlns:qxp", kNs);
    w->startElement(u"", u"qxp:content");
    w->attribute(u"", u"qxp:href", u"a.xml");
    w->endElement(u"", u"qxp:content");
    w->endElement(u"", u"qxp:contents");
    w->characters(u"\n");
    ASSERT_TRUE(w->endDocument()) << w->getErrorMessage();
    QXPtr<QXDocument> doc = parse(out.str());
    QXPtr<QXElement> content = doc->getDocumentElement()->getFirstChildElement();
    EXPECT_EQ(content->getAttributeNS(kNs, u"href").getStringValue(), icu::UnicodeString(u"a.xml"));
    EXPECT_EQ(out.str().back(), '\n');

    // An undeclared prefix would make the document unreadable: refused.
    std::ostringstream bad;
    QXPtr<QXXmlSerializer> w2 = QXXmlUtil::createXmlSerializer();
    w2->setOutput(bad);
    w2->startElement(u"", u"p:root");
    EXPECT_FALSE(w2->endElement());
    EXPECT_TRUE(w2->hasError());
    EXPECT_NE(w2->getErrorMessage().find("not declared"), std::string::npos);
}

using Steps = std::function<bool(QXXmlSerializer&)>;
struct StepsCase {
    const char* name;
    Steps steps;
};

// Calls that would make the document malformed: the writer and the recorder refuse them alike.
std::vector<StepsCase> refusedCalls() {
    return {
        {"invalid element name", [](QXXmlSerializer& w) { return w.startElement(u"", u"1abc"); }},
        {"element name with space", [](QXXmlSerializer& w) { return w.startElement(u"", u"a b"); }},
        {"invalid attribute name",
         [](QXXmlSerializer& w) { return w.startElement(u"", u"a") && w.attribute(u"", u"x=y", u"1"); }},
        {"duplicate attribute",
         [](QXXmlSerializer& w) {
             return w.startElement(u"", u"a") && w.attribute(u"", u"x", u"1") && w.attribute(u"", u"x", u"2");
         }},
        {"attribute after content",
         [](QXXmlSerializer& w) {
             return w.startElement(u"", u"a") && w.characters(u"t") && w.attribute(u"", u"x", u"1");
         }},
        {"mismatched end",
         [](QXXmlSerializer& w) { return w.startElement(u"", u"a") && w.endElement(u"", u"b"); }},
        {"end without start", [](QXXmlSerializer& w) { return w.endElement(); }},
        {"second root",
         [](QXXmlSerializer& w) { return w.startElement(u"", u"a") && w.endElement() && w.startElement(u"", u"b"); }},
        {"text outside the root", [](QXXmlSerializer& w) { return w.characters(u"x"); }},
        {"no root at all", [](QXXmlSerializer& w) { return w.endDocument(); }},
        {"declaration after content",
         [](QXXmlSerializer& w) { return w.startElement(u"", u"a") && w.startDocument(); }},
        {"xmlns prefix", [](QXXmlSerializer& w) { return w.declarePrefix(u"xmlns", u"urn:x"); }},
        {"prefix without namespace", [](QXXmlSerializer& w) { return w.declarePrefix(u"p", u""); }},
        {"PI with end marker",
         [](QXXmlSerializer& w) { return w.startElement(u"", u"a") && w.processingInstruction(u"t", u"a?>b"); }},
        {"undeclared prefix in a raw name",
         [](QXXmlSerializer& w) { return w.startElement(u"", u"p:a") && w.endElement(); }},
    };
}

TEST(QXXmlSerializerTest, RefusesCallsThatWouldBreakTheDocument) {
    for (const auto& c : refusedCalls()) {
        std::ostringstream out;
        QXPtr<QXXmlSerializer> w = QXXmlUtil::createXmlSerializer();
        ASSERT_TRUE(w->setOutput(out));
        bool ok = c.steps(*w);
        ok = w->endDocument() && ok;
        EXPECT_FALSE(ok) << c.name;
        EXPECT_TRUE(w->hasError()) << c.name;
        EXPECT_FALSE(w->getErrorMessage().empty()) << c.name;
        // Once failed, the writer stays failed.
        EXPECT_FALSE(w->startElement(u"", u"z")) << c.name;
    }
}

TEST(QXXmlSerializerTest, UnsupportedEncodingAndOptionsAreRefused) {
    QXPtr<QXXmlSerializer> w = QXXmlUtil::createXmlSerializer();
    std::ostringstream out;
    EXPECT_FALSE(w->setOutput(out, u"Shift_JIS"));
    QXPtr<QXXmlSerializer> w2 = QXXmlUtil::createXmlSerializer();
    EXPECT_FALSE(w2->setOutput(u"/tmp/never.xml", u"UTF-8", u"bogus"));
}

TEST(QXXmlSerializerTest, FileIsReplacedOnlyByACompleteDocument) {
    TempFolder tmp;
    fs::path target = tmp.path / "out.xml";
    {
        std::ofstream(target) << "old";
    }
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const icu::UnicodeString path = fromUTF8(target.string());

    // Abandoned half way (no endDocument): the old file stays, no temporary file is left.
    {
        QXPtr<QXXmlSerializer> w = QXXmlUtil::createXmlSerializer();
        ASSERT_TRUE(w->setOutput(path, u"UTF-8", u""));
        w->startDocument();
        w->startElement(u"", u"a");
    }
    EXPECT_EQ(readFile(target), "old");
    // A failure along the way: endDocument reports it and the old file stays.
    {
        QXPtr<QXXmlSerializer> w = QXXmlUtil::createXmlSerializer();
        ASSERT_TRUE(w->setOutput(path, u"UTF-8", u""));
        w->startElement(u"", u"a");
        w->endElement(u"", u"b");
        EXPECT_FALSE(w->endDocument());
    }
    EXPECT_EQ(readFile(target), "old");
    // A complete document replaces it and keeps its permissions.
    {
        QXPtr<QXXmlSerializer> w = QXXmlUtil::createXmlSerializer();
        ASSERT_TRUE(w->setOutput(path, u"UTF-8", u""));
        w->startDocument();
        w->startElement(u"", u"a");
        w->characters(u"new");
        ASSERT_TRUE(w->endDocument()) << w->getErrorMessage();
    }
    EXPECT_EQ(readFile(target), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>new</a>");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path)) ++entries;
    EXPECT_EQ(entries, 1); // no temporary file left behind

    // A folder that does not exist: setOutput reports it.
    QXPtr<QXXmlSerializer> w = QXXmlUtil::createXmlSerializer();
    EXPECT_FALSE(w->setOutput(fromUTF8((tmp.path / "missing" / "x.xml").string())));
    EXPECT_FALSE(w->getErrorMessage().empty());
}

TEST(QXXmlSerializerTest, IndentationAndCommentsStayWellFormed) {
    std::ostringstream out;
    QXPtr<QXXmlSerializer> w = QXXmlUtil::createXmlSerializer();
    w->setIndentation(u"  ");
    w->setOutput(out);
    w->startElement(u"", u"a");
    w->comment(u"x -- y -");
    w->startElement(u"", u"b");
    w->characters(u"t");
    w->endElement();
    w->startElement(u"", u"c");
    w->endElement();
    w->endElement();
    ASSERT_TRUE(w->endDocument()) << w->getErrorMessage();
    EXPECT_EQ(out.str(), "<a><!--x - - y - -->\n  <b>t</b>\n  <c/>\n</a>");
    EXPECT_NO_THROW(parse(out.str()));
}

TEST(QXXmlSerializerTest, DocumentSavesAndReloadsWithNamespacesKept) {
    const std::string xmp =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" pdf:Producer=\"P &amp; Q\">"
        "<pdf:Keywords>k</pdf:Keywords><!-- note --><?pi data?></rdf:Description></rdf:RDF></x:xmpmeta>";
    QXPtr<QXDocument> doc = parse(xmp);
    std::ostringstream out;
    ASSERT_TRUE(doc->save(out));
    QXPtr<QXDocument> again = parse(out.str());
    std::ostringstream out2;
    ASSERT_TRUE(again->save(out2));
    EXPECT_EQ(out.str(), out2.str());
    auto descriptions = again->getDocumentElement()->getElementsByTagNameNS(
        u"http://www.w3.org/1999/02/22-rdf-syntax-ns#", u"Description");
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_EQ(descriptions[0]->getAttribute(u"pdf:Producer").getStringValue(), icu::UnicodeString(u"P & Q"));
    EXPECT_EQ(descriptions[0]->getAttribute(u"xmlns:pdf").getStringValue(),
              icu::UnicodeString(u"http://ns.adobe.com/pdf/1.3/"));

    // Saving to a file replaces it as a whole.
    TempFolder tmp;
    icu::UnicodeString path = fromUTF8((tmp.path / "meta.xml").string());
    ASSERT_TRUE(doc->save(path));
    auto loaded = makeQX<QXDocument>();
    loaded->load(path);
    EXPECT_EQ(loaded->getDocumentElement()->getLocalName().toString(), icu::UnicodeString(u"xmpmeta"));
}

} // namespace

namespace {

// Every node of the tree below node, one line each, with names, prefixes and values.
void describe(const QXNode& node, std::string& out, int depth = 0) {
    out += std::string(std::size_t(depth) * 2, ' ') + std::to_string(node.getNodeType()) + " {" +
           toUTF8(node.getNamespaceURI().toString()) + "}" + toUTF8(node.getPrefix().toString()) + ":" +
           toUTF8(node.getLocalName().toString()) + " [" + toUTF8(node.getNodeValue()) + "]\n";
    if (node.getNodeType() == QXNode::ELEMENT_NODE)
        for (const auto& a : static_cast<const QXElement&>(node).getAttributes())
            out += std::string(std::size_t(depth) * 2 + 1, ' ') + "@{" + toUTF8(a->getNamespaceURI().toString()) +
                   "}" + toUTF8(a->getPrefix().toString()) + ":" + toUTF8(a->getLocalName().toString()) + "=[" +
                   toUTF8(a->getValue()) + "]\n";
    for (const QXNode* child = node.firstChildPtr(); child; child = child->nextSiblingPtr())
        describe(*child, out, depth + 1);
}

std::string describe(const QXDocument& document) {
    std::string out;
    describe(document, out);
    return out;
}

const icu::UnicodeString kOther(u"urn:corvane:other");

// Documents written through the serializer calls the analyser and the other writers make.
std::vector<StepsCase> writtenDocuments() {
    return {
        {"prefixed root, attributes and nested elements",
         [](QXXmlSerializer& w) {
             return w.startDocument(u"UTF-8") && w.declarePrefix(u"qxp", kNs) && w.startElement(kNs, u"document", u"qxp") &&
                    w.startElement(kNs, u"page") && w.attribute(kNs, u"width", u"595.5") &&
                    w.attribute(u"", u"plain", u"1") && w.startElement(kNs, u"run") &&
                    w.attribute(kNs, u"characters", u"日本 & <x> \"q\"") && w.endElement(kNs, u"run") &&
                    w.endElement() && w.endElement(kNs, u"document") && w.endDocument();
         }},
        {"text pieces join, characters XML cannot hold and white space",
         [](QXXmlSerializer& w) {
             return w.startDocument() && w.startElement(u"", u"a") &&
                    w.attribute(u"", u"v", icu::UnicodeString(u"t\tn\nr\r\u0001 ") + char16_t(0xD800)) &&
                    w.characters(u"one ") && w.characters(u"") && w.characters(u"two\r\n\t\u0002") &&
                    w.startElement(u"", u"b") && w.endElement() && w.characters(u"   ") && w.endElement() &&
                    w.endDocument();
         }},
        {"namespaces declared on the way and attributes of another namespace",
         [](QXXmlSerializer& w) {
             return w.startElement(kNs, u"root") && w.startElement(kOther, u"x", u"o") &&
                    w.attribute(kOther, u"a", u"1") && w.attribute(kNs, u"b", u"2") && w.endElement() &&
                    w.startElement(u"", u"plain") && w.attribute(u"", u"xmlns:p", kOther) &&
                    w.attribute(u"", u"p:c", u"3") && w.startElement(u"", u"p:d") && w.endElement() && w.endElement() &&
                    w.startElement(QXXmlNames::XML_NAMESPACE, u"space") && w.attribute(QXXmlNames::XML_NAMESPACE, u"lang", u"ja") &&
                    w.endElement() && w.endDocument();
         }},
        {"comments and processing instructions",
         [](QXXmlSerializer& w) {
             return w.startDocument() && w.characters(u"\n") && w.comment(u"before -- root-") &&
                    w.startElement(u"", u"a") && w.characters(u"x") && w.processingInstruction(u"pi", u"  data ") &&
                    w.characters(u"y") && w.comment(u"in") && w.endElement() && w.processingInstruction(u"end", u"") &&
                    w.endDocument();
         }},
        {"open elements closed by the end of the document",
         [](QXXmlSerializer& w) {
             return w.startElement(u"", u"a") && w.startElement(u"", u"b") && w.characters(u"z") && w.endDocument();
         }},
        {"more text than one block of a recording, and texts longer than a block's share",
         [](QXXmlSerializer& w) {
             icu::UnicodeString longText;
             for (int i = 0; i < 2500; ++i) longText += u"long text ";
             bool ok = w.startElement(kNs, u"page") && w.attribute(u"", u"long", longText);
             for (int i = 0; ok && i < 4000; ++i) {
                 const icu::UnicodeString n = icu::UnicodeString::fromUTF8(std::to_string(i));
                 ok = w.startElement(kNs, u"run") && w.attribute(kNs, u"l", n + u".25") &&
                      w.attribute(kNs, u"r", n + u".75") && w.attribute(u"", u"id", u"run-" + n) &&
                      w.characters(u"text " + n) && w.endElement();
             }
             return ok && w.characters(longText) && w.endElement() && w.endDocument();
         }},
    };
}

} // namespace

TEST(QXXmlRecordingTest, LoadsTheNodesThatTheWrittenTextParsesInto) {
    for (const auto& c : writtenDocuments()) {
        std::ostringstream text;
        QXPtr<QXXmlSerializer> writer = QXXmlUtil::createXmlSerializer();
        ASSERT_TRUE(writer->setOutput(text));
        ASSERT_TRUE(c.steps(*writer)) << c.name << ": " << writer->getErrorMessage();

        QXXmlRecording recording;
        QXPtr<QXXmlSerializer> recorder = recording.createRecorder();
        ASSERT_TRUE(c.steps(*recorder)) << c.name << ": " << recorder->getErrorMessage();
        ASSERT_TRUE(recording.isComplete()) << c.name;

        auto recorded = makeQX<QXDocument>();
        recording.load(*recorded);
        EXPECT_EQ(describe(*recorded), describe(*parse(text.str()))) << c.name;
        // The text written from the recording reads as the writer's does.
        std::ostringstream again;
        ASSERT_TRUE(recording.write(again)) << c.name;
        EXPECT_EQ(describe(*parse(again.str())), describe(*parse(text.str()))) << c.name;
        EXPECT_EQ(recording.textSize(), again.str().size()) << c.name;
    }
}

TEST(QXXmlRecordingTest, RefusesWhatTheWriterRefusesAndKeepsNothingOfIt) {
    for (const auto& c : refusedCalls()) {
        QXXmlRecording recording;
        QXPtr<QXXmlSerializer> recorder = recording.createRecorder();
        bool ok = c.steps(*recorder);
        ok = recorder->endDocument() && ok;
        EXPECT_FALSE(ok) << c.name;
        EXPECT_FALSE(recorder->getErrorMessage().empty()) << c.name;
        EXPECT_FALSE(recording.isComplete()) << c.name;
        // Loading what is not complete fails like malformed text and leaves the tree alone.
        auto document = parse("<kept/>");
        EXPECT_THROW(recording.load(*document), QXXmlException) << c.name;
        EXPECT_EQ(toUTF8(document->getDocumentElement()->getLocalName().toString()), "kept") << c.name;
        std::ostringstream out;
        EXPECT_FALSE(recording.write(out)) << c.name;
    }
    // A recorder writes nowhere else.
    QXXmlRecording recording;
    std::ostringstream out;
    EXPECT_FALSE(recording.createRecorder()->setOutput(out));
}

TEST(QXXmlRecordingTest, NestingTheParserRefusesFailsOnLoadAsItWould) {
    QXXmlRecording recording;
    QXPtr<QXXmlSerializer> recorder = recording.createRecorder();
    std::ostringstream text;
    QXPtr<QXXmlSerializer> writer = QXXmlUtil::createXmlSerializer();
    ASSERT_TRUE(writer->setOutput(text));
    for (int i = 0; i <= QXDocument::MAX_DEPTH; ++i) {
        ASSERT_TRUE(recorder->startElement(u"", u"e"));
        ASSERT_TRUE(writer->startElement(u"", u"e"));
    }
    ASSERT_TRUE(recorder->endDocument());
    ASSERT_TRUE(writer->endDocument());
    EXPECT_THROW(parse(text.str()), QXXmlException);
    auto document = makeQX<QXDocument>();
    EXPECT_THROW(recording.load(*document), QXXmlException);
    EXPECT_FALSE(document->getDocumentElement());
}

TEST(QXXmlRecordingTest, ParsedTextHoldsTheEventsOfItsNodes) {
    for (const auto& c : writtenDocuments()) {
        std::ostringstream text;
        QXPtr<QXXmlSerializer> writer = QXXmlUtil::createXmlSerializer();
        ASSERT_TRUE(writer->setOutput(text));
        ASSERT_TRUE(c.steps(*writer)) << c.name;

        QXXmlRecording parsed;
        std::istringstream in(text.str());
        parsed.parse(in);
        ASSERT_TRUE(parsed.isComplete()) << c.name;
        auto loaded = makeQX<QXDocument>();
        parsed.load(*loaded);
        EXPECT_EQ(describe(*loaded), describe(*parse(text.str()))) << c.name;

        // The events are those a recorder of the same calls keeps, but for line numbers and the
        // names of element ends.
        QXXmlRecording recording;
        QXPtr<QXXmlSerializer> recorder = recording.createRecorder();
        ASSERT_TRUE(c.steps(*recorder)) << c.name;
        const std::vector<QXXmlEvent>& a = parsed.events();
        const std::vector<QXXmlEvent>& b = recording.events();
        ASSERT_EQ(a.size(), b.size()) << c.name;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].kind, b[i].kind) << c.name << " " << i;
            if (a[i].kind != QXXmlEvent::EndElement) {
                EXPECT_EQ(a[i].namespaceURI, b[i].namespaceURI) << c.name << " " << i;
                EXPECT_EQ(a[i].localName, b[i].localName) << c.name << " " << i;
            }
            EXPECT_TRUE(a[i].text == b[i].text) << c.name << " " << i;
            ASSERT_EQ(a[i].attributes.size(), b[i].attributes.size()) << c.name << " " << i;
            for (std::size_t k = 0; k < a[i].attributes.size(); ++k) {
                EXPECT_EQ(a[i].attributes[k].namespaceURI, b[i].attributes[k].namespaceURI) << c.name;
                EXPECT_EQ(a[i].attributes[k].localName, b[i].attributes[k].localName) << c.name;
                EXPECT_TRUE(a[i].attributes[k].value == b[i].attributes[k].value) << c.name;
            }
        }
    }
}

TEST(QXXmlRecordingTest, TextTheParserRefusesLeavesTheRecordingAsItWas) {
    std::string deep;
    for (int i = 0; i <= QXDocument::MAX_DEPTH; ++i) deep += "<e>";
    for (int i = 0; i <= QXDocument::MAX_DEPTH; ++i) deep += "</e>";
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated", "<a><b>"},
        {"mismatched", "<a></b>"},
        {"no element", "<!-- only a comment -->"},
        {"internal entity", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
        {"external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"},
        {"undeclared prefix", "<p:a/>"},
        {"nesting too deep", deep},
    };
    for (const auto& [name, text] : cases) {
        QXXmlRecording recording;
        std::istringstream kept("<kept/>");
        recording.parse(kept);
        std::istringstream in(text);
        EXPECT_THROW(recording.parse(in), QXXmlException) << name;
        ASSERT_EQ(recording.events().size(), 2u) << name;
        EXPECT_EQ(toUTF8(recording.events()[0].localName.toString()), "kept") << name;
    }
    // Nothing recorded yet: the events are refused as the load is.
    QXXmlRecording empty;
    EXPECT_THROW(empty.events(), QXXmlException);
}

TEST(QXXmlRecordingTest, ValuesAndTextOfEveryWidthAndLengthReadBackAsWritten) {
    // One byte a unit where every unit fits in one, UTF-16 otherwise; lengths across the
    // sizes of the length in front of a text and past the texts that take a block of their own.
    std::vector<icu::UnicodeString> values = {
        u"",
        u"0",
        u"-12.25",
        icu::UnicodeString(u"caf\u00E9 \u00FF"),
        icu::UnicodeString(u"\u0100"),
        icu::UnicodeString(u"\u65E5\u672C\u8A9E"),
        icu::UnicodeString(u"a\u65E5b"),
        icu::UnicodeString(u"\U0001D11E clef"),
    };
    for (int32_t n : {63, 64, 65, 127, 128, 8191, 8192, 20000}) {
        values.push_back(icu::UnicodeString(n, UChar32('x'), n));
        values.push_back(icu::UnicodeString(n, UChar32(0x65E5), n));
    }
    auto steps = [&](QXXmlSerializer& w) {
        bool ok = w.startElement(u"", u"page");
        // Enough elements to fill several blocks, the texts starting at odd and even places.
        for (int round = 0; round < 300; ++round)
            for (std::size_t i = 0; i < values.size(); ++i) {
                ok = ok && w.startElement(u"", u"run") &&
                     w.attribute(u"", u"v", values[i]) && w.attribute(u"", u"n", icu::UnicodeString(round % 2 ? u"7" : u"")) &&
                     w.characters(values[(i + round) % values.size()]) && w.endElement(u"", u"run");
                if (round > 0 && i == 8) break; // the long ones once
            }
        return ok && w.endElement(u"", u"page") && w.endDocument();
    };
    QXXmlRecording recording;
    QXPtr<QXXmlSerializer> recorder = recording.createRecorder();
    ASSERT_TRUE(steps(*recorder)) << recorder->getErrorMessage();

    const QXName v(u"v"), n(u"n");
    std::size_t runs = 0;
    for (int round = 0, event = 1; round < 300; ++round)
        for (std::size_t i = 0; i < values.size(); ++i) {
            const icu::UnicodeString& text = values[(i + round) % values.size()];
            icu::UnicodeString value, number;
            ASSERT_EQ(recording.eventKind(event), QXXmlEvent::StartElement);
            ASSERT_TRUE(recording.findAttribute(event, QXName(), v, value));
            EXPECT_TRUE(value == values[i]) << round << " " << i;
            ASSERT_TRUE(recording.findAttribute(event, QXName(), n, number));
            EXPECT_TRUE(number == icu::UnicodeString(round % 2 ? u"7" : u"")) << round << " " << i;
            event += text.isEmpty() ? 1 : 2;
            if (!text.isEmpty()) {
                EXPECT_TRUE(recording.eventText(event - 1) == text) << round << " " << i;
            }
            ASSERT_EQ(recording.eventKind(event++), QXXmlEvent::EndElement);
            ++runs;
            if (round > 0 && i == 8) break;
        }
    EXPECT_EQ(runs, values.size() + 299 * 9);

    // The text written from the recording is the writer's.
    std::ostringstream text, again;
    QXPtr<QXXmlSerializer> writer = QXXmlUtil::createXmlSerializer();
    ASSERT_TRUE(writer->setOutput(text));
    ASSERT_TRUE(steps(*writer));
    ASSERT_TRUE(recording.write(again));
    EXPECT_EQ(describe(*parse(again.str())), describe(*parse(text.str())));
    EXPECT_EQ(recording.textSize(), again.str().size());
}

TEST(QXXmlRecordingTest, ParsedEventsKeepTheLinesTheyCameFrom) {
    QXXmlRecording parsed;
    std::istringstream in("<a>\n<b/>\n\n<c x=\"1\">t</c><d/>\n</a>");
    parsed.parse(in);
    std::vector<std::pair<std::string, int>> starts;
    for (const QXXmlEvent& e : parsed.events()) {
        if (e.kind == QXXmlEvent::StartElement) starts.emplace_back(toUTF8(e.localName.toString()), e.line);
    }
    const std::vector<std::pair<std::string, int>> expected = {{"a", 1}, {"b", 2}, {"c", 4}, {"d", 4}};
    EXPECT_EQ(starts, expected);
}
