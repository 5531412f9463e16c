/*
 * Feeds good, malformed and hostile XML to two readers, the tree-building QXDocument and the pull
 * parser QXXmlParser, and checks the tree, the events or the exception that results. One table of
 * bad inputs drives both, so they have to refuse the same things. A failed load leaves the
 * document's former tree in place, while a failed parser only reports its end from then on. The
 * remaining tests edit trees, walk them with QXTreeIterator and check the element factory, with
 * QXPtr handles keeping nodes alive outside the tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "qxcommon/QXDocument.h"
#include "qxcommon/QXError.h"
#include "qxcommon/QXString.h"
#include "qxcommon/QXTempFile.h"
#include "qxcommon/QXTreeIterator.h"
#include "qxcommon/QXUri.h"
#include "qxcommon/QXXmlException.h"
#include "qxcommon/QXXmlUtil.h"

using namespace QXCommonNS;
namespace fs = std::filesystem;

namespace {

// Puts each element inside the one before, so nested(2) is <d><d></d></d>. The argument is the
// depth of the innermost element, which lets a test hit MAX_DEPTH exactly.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<d>";
    for (int i = 0; i < depth; ++i) s += "</d>";
    return s;
}

// One element with count attributes of distinct names.
std::string manyAttributes(int count, const char* name = "e") {
    // manyAttributes(2) gives <e a0='' a1=''/>. The numbers keep the names distinct; a repeated
    // name would be refused for another reason than the count.
    std::string s = std::string("<") + name;
    for (int i = 0; i < count; ++i) s += " a" + std::to_string(i) + "=''";
    return s + "/>";
}

// Writes the byte-order mark FF FE and then each character as its code and a zero byte, so r
// becomes 72 00. This holds for ASCII only, where the high byte is zero.
std::string utf16le(const std::string& ascii) {
    std::string s = "\xFF\xFE";
    for (char c : ascii) {
        s += c;
        s += '\0';
    }
    return s;
}

// One bad input for both readers. The XML is a std::string because UTF-16 text contains zero
// bytes, at which a C string would end.
struct HostileCase {
    const char* name;
    std::string xml;
    const char* messagePart; // expected in the error message, or "" for any
};

// The expected message part shows that an input is refused for the intended reason and not by some
// other error on the way. The nested entities would grow to 8 * 8 = 64 copies, still tiny, yet the
// message must name the entity: use of one is refused whatever its size.
std::vector<HostileCase> hostileCases() {
    return {
        {"internal entity", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", "entity"},
        {"billion laughs",
         "<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
         "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]><lolz>&lol3;</lolz>",
         "entity"},
        {"external entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>", "entity"},
        {"parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"http://127.0.0.1:9/x.dtd\"> %p;]><r/>", "entity"},
        {"undeclared entity after external DTD", "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/x.dtd\"><r>&u;</r>",
         "entit"},
        {"entity in attribute", "<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&e;\"/>", "entity"},
        {"unclosed tag", "<r><a></r>", ""},
        {"unterminated document", "<r><a>text", ""},
        {"empty input", "", ""},
        {"not XML", "this is not xml", ""},
        {"too deep", nested(QXDocument::MAX_DEPTH + 40), "deeper"},
        {"undeclared prefix", "<p:r/>", ""},
        {"duplicate attribute", "<r a=\"1\" a=\"2\"/>", ""},
        {"control character", std::string("<r>\x01</r>"), ""},
        {"invalid UTF-8", "<r>\xff\xfe</r>", ""},
        {"two roots", "<a/><b/>", ""},
        {"too many attributes", "<r>" + manyAttributes(1001) + "</r>", "more than 1000 attributes"},
        {"too many attributes in UTF-16", utf16le("<r>" + manyAttributes(1001) + "</r>"), "more than 1000 attributes"},
        {"too many attributes after a DOCTYPE", "<!DOCTYPE r [<!-- ' -->]>" + manyAttributes(1001, "r"),
         "more than 1000 attributes"},
        // Each tag is allowed, the whole is far more work than its size.
        {"attribute work beyond the budget",
         [] {
             // 1000 attributes is the most one tag may have, so none of these tags is refused on
             // its own; together the 100 tags carry 100000.
             std::string s = "<r>";
             for (int i = 0; i < 100; ++i) s += manyAttributes(1000);
             return s + "</r>";
         }(),
         "too many attributes for its size"},
        // Each prefix is looked up among every declaration in scope: 100 levels of 500.
        {"attributes among piled-up namespace declarations",
         [] {
             // The elements stay open, so all 100 * 500 = 50000 declarations are in scope at the
             // innermost level. Level and index are part of each prefix, so no declaration hides
             // another.
             std::string s;
             for (int level = 0; level < 100; ++level) {
                 s += "<e";
                 for (int i = 0; i < 500; ++i) {
                     const std::string name = std::to_string(level) + "_" + std::to_string(i);
                     s += " xmlns:p" + name + "='u" + name + "'";
                 }
                 s += ">";
             }
             // Uses the prefixes of the outermost level. 10 * 500 lookups among 50000 declarations
             // may cost up to 250 million comparisons, from a tag size that the limit of 1000
             // attributes allows. The different namespaces keep the attributes named a from being
             // duplicates.
             for (int element = 0; element < 10; ++element) {
                 s += "<f";
                 for (int i = 0; i < 500; ++i) s += " p0_" + std::to_string(i) + ":a=''";
                 s += "/>";
             }
             for (int level = 0; level < 100; ++level) s += "</e>";
             return s;
         }(),
         "too many attributes for its size"},
    };
}

TEST(QXDocumentTest, HostileOrMalformedInputThrowsAndKeepsTheTree) {
    for (const auto& c : hostileCases()) {
        auto doc = makeQX<QXDocument>();
        // Gives the document a tree to lose; 7 is the byte length of the text.
        doc->loadFromMemory("<keep/>", 7);
        try {
            doc->loadFromMemory(c.xml.data(), c.xml.size());
            // Reached only when nothing was thrown. ADD_FAILURE does not stop the test, so the
            // remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const QXXmlException& e) {
            std::string message = e.what();
            EXPECT_FALSE(message.empty()) << c.name;
            // An empty messagePart is found at position 0 of any message, so those cases accept
            // whatever text comes.
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.name << ": " << message;
        }
        // The former root must still be there, which means a new tree may replace the old one only
        // after the input has been read without error.
        ASSERT_TRUE(doc->getDocumentElement()) << c.name;
        EXPECT_EQ(doc->getDocumentElement()->getLocalName().toString(), icu::UnicodeString(u"keep")) << c.name;
    }
}

TEST(QXXmlParserTest, HostileOrMalformedInputThrowsThenEnds) {
    for (const auto& c : hostileCases()) {
        std::istringstream in(c.xml);
        QXPtr<QXXmlParser> p = QXXmlUtil::createXmlParser();
        // Setting the input succeeds even for these texts; the error comes out of next().
        ASSERT_TRUE(p->setInput(&in));
        bool threw = false;
        try {
            // Good events may come before the bad spot, so the loop goes on until the exception.
            // The bound of 10000 ends the loop should a parser neither throw nor finish.
            for (int i = 0; i < 10000 && p->next() != QXXmlParser::END_DOCUMENT; ++i) {
            }
        } catch (const QXXmlException&) {
            threw = true;
        }
        EXPECT_TRUE(threw) << c.name;
        // After a throw the parser is finished: it neither throws again nor goes on in the middle
        // of the input.
        EXPECT_EQ(p->next(), QXXmlParser::END_DOCUMENT) << c.name;
    }
}

TEST(QXDocumentTest, AcceptsWhatIsHarmless) {
    // The runs of 3000 equals signs exceed the limit of 1000 attributes, so a check that counted
    // signs in values, comments, instructions, CDATA or text would refuse a valid document. Both
    // limits are also met exactly here, to show that they are inclusive.
    const std::pair<const char*, std::string> cases[] = {
        {"DOCTYPE without entities", "<!DOCTYPE r><r/>"},
        {"external DTD is not loaded", "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/x.dtd\"><r/>"},
        {"nesting at the limit", nested(QXDocument::MAX_DEPTH)},
        {"predefined and character references", "<r a=\"&amp;&#38;&lt;&#x3C;\">&amp;&gt;&#12354;</r>"},
        {"UTF-8 BOM", "\xEF\xBB\xBF<r/>"},
        {"attributes at the limit", manyAttributes(1000)},
        {"equals signs outside start tags",
         "<!DOCTYPE r [<!ATTLIST r x CDATA 'a=b'><!-- = -->]><r a='" + std::string(3000, '=') + "'><!-- " +
             std::string(3000, '=') + " --><?pi " + std::string(3000, '=') + "?><![CDATA[" + std::string(3000, '=') +
             "]]>" + std::string(3000, '=') + "</r>"},
    };
    for (const auto& [name, xml] : cases) {
        auto doc = makeQX<QXDocument>();
        EXPECT_NO_THROW(doc->loadFromMemory(xml.data(), xml.size())) << name;
    }
    auto doc = makeQX<QXDocument>();
    // Index 3 is the row with the references; a row inserted before it would shift it.
    std::string refs = cases[3].second;
    doc->loadFromMemory(refs.data(), refs.size());
    // &amp; and &#38; both give &, while &lt; and &#x3C; both give <.
    EXPECT_EQ(doc->getDocumentElement()->getAttribute(u"a").getStringValue(), icu::UnicodeString(u"&&<<"));
    EXPECT_EQ(doc->getDocumentElement()->getInnerText(), icu::UnicodeString(u"&>\u3042"));
}

// A namespace name holding a reference to '&' is that character, in the element, its
// attributes and the declaration alike, and it survives saving and loading again.
TEST(QXDocumentTest, NamespaceNamesWithAmpersandReferences) {
    const std::string xml = "<p:r xmlns:p=\"urn:a&amp;b\" p:x=\"1\"><c xmlns=\"urn:&#38;x\"/></p:r>";
    const std::string outer = "urn:a&b", inner = "urn:&x";
    // Applied to the document as loaded and again after a round trip. A failed ASSERT leaves only
    // this lambda, so the test goes on after it.
    auto check = [&](const QXDocument& doc, const char* when) {
        QXPtr<QXElement> root = doc.getDocumentElement();
        ASSERT_TRUE(root) << when;
        EXPECT_EQ(toUTF8(root->getNamespaceURI().toString()), outer) << when;
        EXPECT_EQ(toUTF8(root->getAttributeNS(fromUTF8(outer), u"x").getStringValue()), "1") << when;
        // In the tree a declaration is kept as an attribute under its full name, whereas the pull
        // parser leaves declarations out of its attributes.
        EXPECT_EQ(toUTF8(root->getAttribute(u"xmlns:p").getStringValue()), outer) << when;
        QXPtr<QXElement> child = root->getFirstChildElement();
        ASSERT_TRUE(child) << when;
        EXPECT_EQ(toUTF8(child->getNamespaceURI().toString()), inner) << when;
    };
    auto doc = makeQX<QXDocument>();
    doc->loadFromMemory(xml.data(), xml.size());
    check(*doc, "loaded");
    std::ostringstream saved;
    // Saving has to write the & as a reference again, since a bare one would make the text
    // malformed and the second load would throw.
    ASSERT_TRUE(doc->save(saved));
    auto again = makeQX<QXDocument>();
    ASSERT_NO_THROW(again->loadFromMemory(saved.str().data(), saved.str().size())) << saved.str();
    check(*again, "saved and loaded again");

    std::istringstream in(xml);
    QXPtr<QXXmlParser> p = QXXmlUtil::createXmlParser();
    ASSERT_TRUE(p->setInput(&in));
    ASSERT_EQ(p->next(), QXXmlParser::START_TAG);
    EXPECT_EQ(toUTF8(p->getNamespace().toString()), outer);
    // Index 0 is p:x although xmlns:p stands before it, because declarations are not counted.
    EXPECT_EQ(toUTF8(p->getAttributeNamespace(0).toString()), outer);
    ASSERT_EQ(p->next(), QXXmlParser::START_TAG);
    EXPECT_EQ(toUTF8(p->getNamespace().toString()), inner);
}

TEST(QXDocumentTest, ReadsUTF16AndShiftJIS) {
    // UTF-16LE with a byte-order mark.
    std::u16string text = u"<r a=\"日本\">語</r>";
    std::string bytes = "\xFF\xFE";
    // The low byte goes first, as the mark FF FE announces: 日 is U+65E5 and becomes E5 65.
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    auto doc = makeQX<QXDocument>();
    doc->loadFromMemory(bytes.data(), bytes.size());
    EXPECT_EQ(doc->getDocumentElement()->getAttribute(u"a").getStringValue(), icu::UnicodeString(u"日本"));
    EXPECT_EQ(doc->getDocumentElement()->getInnerText(), icu::UnicodeString(u"語"));
    // Shift_JIS declared in the XML declaration: 0x93FA 0x967B is 日本.
    std::string sjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>\x93\xFA\x96\x7B</r>";
    // There is no byte-order mark here, so the bytes can be understood only through the declared
    // encoding name. The same document is loaded again and its first tree is replaced.
    doc->loadFromMemory(sjis.data(), sjis.size());
    EXPECT_EQ(doc->getDocumentElement()->getInnerText(), icu::UnicodeString(u"日本"));
}

// Element and document classes of a caller, as a reader's own DOM layer makes them.
class TaggedElement : public QXElement {
    // Gives the class its own id, which isA() compares and which decides whether a QXPtr of this
    // type takes a node. Two classes must not share one.
    QX_DECLARE_TYPE(TaggedElement, QXElement, 0x7E570001)
public:
    TaggedElement(const QXName& ns, const QXName& prefix, const QXName& local) : QXElement(ns, prefix, local) {}
};

// Counts the elements asked for and refuses one local name, to show that loading goes through the
// virtual factory. The using line keeps the inherited overloads callable, which the override would
// otherwise hide.
class TaggedDocument : public QXDocument {
    QX_DECLARE_TYPE(TaggedDocument, QXDocument, 0x7E570002)
public:
    using QXDocument::createElementNS;
    QXPtr<QXElement> createElementNS(const QXName& ns, const QXName& prefix, const QXName& local) override {
        // Counted before the refusal, so a refused element is included in the number.
        ++made;
        if (local.toString() == u"refused") return nullptr;
        return makeQX<TaggedElement>(ns, prefix, local);
    }
    int made = 0;
};

TEST(QXDocumentTest, EveryElementComesFromTheDocumentsFactory) {
    const std::string xml =
        "<qxp:document xmlns:qxp=\"urn:q\" qxp:page-count=\"2\"><qxp:page qxp:width=\"10\"><!--c-->"
        "<qxp:section/>text</qxp:page><qxp:page/></qxp:document>";
    auto doc = makeQX<TaggedDocument>();
    std::istringstream in(xml);
    doc->load(&in, nullptr, u"");
    // document, page, section and the second page. The comment and the text do not pass through
    // this factory.
    EXPECT_EQ(doc->made, 4);

    QXTreeIterator walker(QXPtr<QXNode>(doc->getDocumentElement()));
    int elements = 0, others = 0;
    while (QXPtr<QXNode> n = walker.nextNode()) {
        if (n->isA(TaggedElement::TYPE_ID)) {
            // Assigning to a QXPtr of a derived class is a checked conversion: the pointer is null
            // when the node is of another class.
            QXPtr<TaggedElement> e = n; // kept: the class id matches
            ASSERT_TRUE(e);
            EXPECT_EQ(e->getNamespaceURI().toString(), icu::UnicodeString(u"urn:q"));
            EXPECT_EQ(e->getPrefix().toString(), icu::UnicodeString(u"qxp"));
            ++elements;
        } else {
            QXPtr<TaggedElement> e = n; // a text or comment node is not kept
            EXPECT_FALSE(e);
            ++others;
        }
    }
    EXPECT_EQ(elements, 4);
    EXPECT_EQ(others, 2);
    QXPtr<QXElement> page = doc->getDocumentElement()->getFirstChildElement();
    EXPECT_FLOAT_EQ(page->getAttributeNS(QXName(u"urn:q"), QXName(u"width")).getRealValue(1), 10.0f);
    // isA() is true for the base classes as well, not only for the object's own class.
    EXPECT_TRUE(doc->isA(QXDocument::TYPE_ID));
    EXPECT_TRUE(doc->isA(QXNode::TYPE_ID));

    // A factory that makes no element stops the load with an error.
    std::string refused = "<a><refused/></a>";
    // The outer element is made before the inner one is refused, so a half-built tree exists at
    // that moment. It is thrown away, and the next check finds the former root.
    EXPECT_THROW(doc->loadFromMemory(refused.data(), refused.size()), QXXmlException);
    EXPECT_EQ(doc->getDocumentElement()->getLocalName().toString(), icu::UnicodeString(u"document"));
}

TEST(QXDocumentTest, NullOrMissingInputThrows) {
    auto doc = makeQX<QXDocument>();
    // load has overloads for a stream, a URI and a string; the cast picks the stream one for a
    // null pointer.
    EXPECT_THROW(doc->load(static_cast<std::istream*>(nullptr)), QXXmlException);
    EXPECT_THROW(doc->load(QXUri(u"/nonexistent/corvane/file.xml")), QXXmlException);
    EXPECT_THROW(doc->load(icu::UnicodeString(u"/tmp")), QXXmlException); // a folder
}

// Each failure names its kind and code, so that a caller can tell bad input from a limit.
TEST(QXDocumentTest, FailuresCarryTheirCategoryAndCode) {
    struct Case {
        // The code names the failure and the category its broader kind. Malformed text counts as
        // input, while well-formed text that nests too deep counts as a limit.
        const char* name;
        std::string xml;
        QXXmlErrorCode code;
        QXErrorCategory category;
    } cases[] = {
        {"unclosed tag", "<r><a></r>", QX_XML_MALFORMED, QXErrorCategory::Input},
        {"entity", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", QX_XML_MALFORMED, QXErrorCategory::Input},
        {"too deep", nested(QXDocument::MAX_DEPTH + 40), QX_XML_TOO_LARGE, QXErrorCategory::Limit},
    };
    for (const Case& c : cases) {
        auto doc = makeQX<QXDocument>();
        try {
            doc->loadFromMemory(c.xml.data(), c.xml.size());
            ADD_FAILURE() << c.name << ": no error";
        } catch (const QXError& e) {
            EXPECT_EQ(e.errorCode(), c.code) << c.name;
            EXPECT_EQ(e.category(), c.category) << c.name;
            EXPECT_EQ(std::string(e.reason()).rfind("XML error: ", 0), 0u) << c.name << ": " << e.reason();
        }
    }
    std::istringstream unreadable("<r/>");
    // The text itself is good, so the error can come only from the stream state; it must be
    // reported as unreadable and not as malformed.
    unreadable.setstate(std::ios::badbit);
    try {
        makeQX<QXDocument>()->load(&unreadable);
        ADD_FAILURE() << "an unreadable stream loads";
    } catch (const QXError& e) {
        EXPECT_EQ(e.errorCode(), QX_XML_UNREADABLE);
        EXPECT_STREQ(categoryName(e.category()), "input");
    }
}

TEST(QXErrorTest, DescribesTheFailureInFlight) {
    // describeCurrentException takes no argument and works on the exception being handled, so it
    // has to be called inside the catch block.
    const auto describe = [](auto&& thrower) {
        try {
            thrower();
        } catch (...) {
            return describeCurrentException();
        }
        return std::string("nothing thrown");
    };
    // An error of this library is written as category, code and reason. Other standard exceptions
    // give their what() text alone, and a thrown value such as 7 a fixed phrase.
    EXPECT_EQ(describe([] { throw QXXmlException(QX_XML_TOO_LARGE, "XML error: big"); }), "limit 3: XML error: big");
    EXPECT_EQ(describe([] { throw std::runtime_error("plain"); }), "plain");
    EXPECT_EQ(describe([] { throw 7; }), "an unknown exception");
}

TEST(QXNodeTest, TreeEditing) {
    auto doc = makeQX<QXDocument>();
    std::string xml = "<r><a>1<b>2</b></a><c>3</c><d/></r>";
    doc->loadFromMemory(xml.data(), xml.size());
    QXPtr<QXElement> r = doc->getDocumentElement();
    // Held as pointers, because the edits below move and remove these nodes while the checks go on
    // using them.
    QXPtr<QXNode> a = r->getFirstChild(), c = a->getNextSibling(), d = r->getLastChild();
    EXPECT_EQ(r->getInnerText(), icu::UnicodeString(u"123"));
    EXPECT_EQ(a->getFirstChild()->getInnerText(), icu::UnicodeString(u"1"));
    EXPECT_EQ(c->getPreviousSibling(), a);
    EXPECT_EQ(c->getParentNode(), QXPtr<QXNode>(r));

    // Moving a node takes it from its old place.
    EXPECT_EQ(d->appendChild(a), a);
    // a has moved below d, so r now holds c and d.
    EXPECT_EQ(r->getFirstChild(), c);
    EXPECT_EQ(a->getParentNode(), d);
    // A node cannot go below itself.
    EXPECT_FALSE(a->appendChild(d));
    // a lies below d by now, so taking d, or itself, as a child would close a loop in the tree. A
    // refused edit returns a null pointer.
    EXPECT_FALSE(a->appendChild(a));
    // Text nodes take no children; a document takes one element only.
    EXPECT_FALSE(a->getFirstChild()->appendChild(doc->createTextNode(u"x")));
    EXPECT_FALSE(doc->appendChild(doc->createElement(u"second")));
    EXPECT_FALSE(doc->appendChild(doc->createTextNode(u"x")));

    QXPtr<QXNode> inserted = r->insertBefore(doc->createTextNode(u"0"), c);
    EXPECT_EQ(inserted, r->getFirstChild());
    // r holds the new text 0, then c with 3, then d, which contains a with 1 and 2: together 0312.
    EXPECT_EQ(r->getInnerText(), icu::UnicodeString(u"0312"));
    QXPtr<QXNode> removed = r->removeChild(c);
    EXPECT_EQ(removed, c);
    EXPECT_FALSE(c->getParentNode());
    EXPECT_FALSE(r->removeChild(c)); // no longer a child
    EXPECT_EQ(r->getInnerText(), icu::UnicodeString(u"012"));
    EXPECT_EQ(c->getInnerText(), icu::UnicodeString(u"3")); // alive while held

    // Attributes: absent, present but empty, set, removed.
    QXPtr<QXElement> e = doc->createElement(u"e");
    EXPECT_TRUE(e->getAttribute(u"x") == QXValue::NULL_VALUE);
    EXPECT_TRUE(e->setAttribute(u"x", u""));
    EXPECT_FALSE(e->getAttribute(u"x") == QXValue::NULL_VALUE);
    EXPECT_TRUE(e->getAttribute(u"x").isEmpty());
    EXPECT_TRUE(e->setAttributeNS(u"urn:n", u"n:y", u"5"));
    EXPECT_EQ(e->getAttributeNS(u"urn:n", u"y").getIntegerValue(), 5);
    EXPECT_FALSE(e->setAttribute(u"bad name", u"1"));
    EXPECT_TRUE(e->removeAttribute(u"n:y"));
    // n:y and the pair urn:n with y name the same attribute, so removal by one form leaves nothing
    // for the other.
    EXPECT_FALSE(e->removeAttributeNS(u"urn:n", u"y"));
    // Only x is left; the name with a space was refused and added nothing.
    EXPECT_EQ(e->getAttributes().size(), 1u);
}

TEST(QXTreeIteratorTest, DocumentOrderWithVisitedSiblingsRemoved) {
    auto doc = makeQX<QXDocument>();
    std::string xml = "<r><a><a1/><a2/></a><b/><c><c1/></c></r>";
    doc->loadFromMemory(xml.data(), xml.size());
    QXTreeIterator it(QXPtr<QXNode>(doc->getDocumentElement()));
    std::string order;
    // The loop deletes earlier siblings while the walk is under way. This works because the
    // iterator goes on from the current node, so that node and its ancestors must stay in place
    // while visited nodes before it may go.
    while (QXPtr<QXNode> n = it.nextNode()) {
        order += toUTF8(n->getNodeName().toString()) + " ";
        // Drop what was already handed out, as a streaming reader does to save memory.
        while (QXPtr<QXNode> prev = n->getPreviousSibling()) n->getParentNode()->removeChild(prev);
    }
    EXPECT_EQ(order, "r a a1 a2 b c c1 ");
    // On reaching b the loop dropped a, and on reaching c it dropped b, so c is the only child
    // left.
    EXPECT_EQ(doc->getDocumentElement()->getFirstChild()->getNodeName().toString(), icu::UnicodeString(u"c"));
    EXPECT_FALSE(it.nextNode()); // stays at the end

    // A walk below one element does not leave it.
    QXTreeIterator sub(doc->getDocumentElement()->getFirstChild());
    EXPECT_EQ(sub.nextNode()->getNodeName().toString(), icu::UnicodeString(u"c"));
    EXPECT_EQ(sub.nextNode()->getNodeName().toString(), icu::UnicodeString(u"c1"));
    EXPECT_FALSE(sub.nextNode());

    // A current node taken out of the tree ends the walk.
    doc->loadFromMemory(xml.data(), xml.size());
    QXTreeIterator cut(QXPtr<QXNode>(doc->getDocumentElement()));
    cut.nextNode();
    // The first call gave r, so this one gives a.
    QXPtr<QXNode> a = cut.nextNode();
    doc->getDocumentElement()->removeChild(a);
    // a still has children of its own, but the walk does not go down into a part that has left the
    // tree.
    EXPECT_FALSE(cut.nextNode());
}

TEST(QXXmlParserTest, EventSequence) {
    std::istringstream in(
        "<?xml version=\"1.0\"?><!-- c --><root a=\"1\" xmlns:q=\"urn:q\" q:b=\"2\">"
        "<area area-type=\"body\" start-page-no=\"2\"/>text<![CDATA[ & more]]><x>y</x></root>");
    QXPtr<QXXmlParser> p = QXXmlUtil::createXmlParser();
    ASSERT_TRUE(p->setInput(&in));
    EXPECT_EQ(p->getEventType(), QXXmlParser::START_DOCUMENT);

    // The XML declaration and the comment before the root give no events.
    ASSERT_EQ(p->next(), QXXmlParser::START_TAG);
    EXPECT_EQ(p->getName().toString(), icu::UnicodeString(u"root"));
    EXPECT_EQ(p->getDepth(), 1);
    ASSERT_EQ(p->getAttributeCount(), 2); // the declaration is not an attribute here
    EXPECT_EQ(p->getAttributeValue(u"a"), icu::UnicodeString(u"1"));
    // A lookup by local name alone finds only attributes without a namespace; q:b needs its
    // namespace URI, as in the next check.
    EXPECT_EQ(p->getAttributeValue(u"b"), icu::UnicodeString()); // in a namespace
    EXPECT_EQ(p->getAttributeValue(u"urn:q", u"b"), icu::UnicodeString(u"2"));
    EXPECT_EQ(p->getAttributeNamespace(1).toString(), icu::UnicodeString(u"urn:q"));
    EXPECT_EQ(p->getAttributeValueAt(5), icu::UnicodeString()); // out of range

    ASSERT_EQ(p->next(), QXXmlParser::START_TAG);
    EXPECT_EQ(p->getName().toString(), icu::UnicodeString(u"area"));
    EXPECT_EQ(p->getDepth(), 2);
    EXPECT_EQ(p->getAttributeValue(u"area-type"), icu::UnicodeString(u"body"));
    EXPECT_EQ(p->getAttributeValue(u"end-page-no"), icu::UnicodeString());
    // An empty element gives both a start and an end event, so code that pairs them needs no
    // special case.
    ASSERT_EQ(p->next(), QXXmlParser::END_TAG);
    EXPECT_EQ(p->getName().toString(), icu::UnicodeString(u"area"));
    // At an end tag the depth is still that of the element being closed; it falls to 1 with the
    // next event.
    EXPECT_EQ(p->getDepth(), 2);
    // Attributes are gone at the end tag, so a reader has to take them at the start tag.
    EXPECT_EQ(p->getAttributeCount(), 0);
    ASSERT_EQ(p->next(), QXXmlParser::TEXT);
    // Text and the CDATA section next to it arrive as one event.
    EXPECT_EQ(p->getText(), icu::UnicodeString(u"text & more"));
    EXPECT_EQ(p->getDepth(), 1);
    ASSERT_EQ(p->next(), QXXmlParser::START_TAG);
    ASSERT_EQ(p->next(), QXXmlParser::TEXT);
    ASSERT_EQ(p->next(), QXXmlParser::END_TAG);
    ASSERT_EQ(p->next(), QXXmlParser::END_TAG);
    EXPECT_EQ(p->getName().toString(), icu::UnicodeString(u"root"));
    EXPECT_EQ(p->next(), QXXmlParser::END_DOCUMENT);
    EXPECT_EQ(p->getDepth(), 0);
    EXPECT_EQ(p->next(), QXXmlParser::END_DOCUMENT);
}

TEST(QXXmlParserTest, LargeFileInChunksAndUnopenableFile) {
    icu::UnicodeString folder = QXTempFile::getTempFileInUUIDDirectory(u"");
    fs::path path = fs::path(toUTF8(folder)) / "areas.xml";
    const int count = 20000; // well over one read chunk
    {
        std::ofstream out(path);
        out << "<areas>";
        // The escapes are the UTF-8 bytes of 日本, three for each character, so the border between
        // two read chunks can fall inside a character.
        for (int i = 0; i < count; ++i) out << "<area n=\"" << i << "\" text=\"\xE6\x97\xA5\xE6\x9C\xAC\"/>";
        out << "</areas>";
    }
    QXPtr<QXXmlParser> p = QXXmlUtil::createXmlParser();
    ASSERT_TRUE(p->setInput(QXUri(fromUTF8(path.string()))));
    int seen = 0;
    bool inOrder = true;
    int event;
    while ((event = p->next()) != QXXmlParser::END_DOCUMENT) {
        // Skips the end tags and the enclosing areas element, so that only area start tags are
        // counted.
        if (event != QXXmlParser::START_TAG || p->getName().toString() != u"area") continue;
        // seen is also the number expected in n. Once one comparison fails inOrder stays false, so
        // a lost or damaged element is reported once after the loop and not thousands of times.
        inOrder = inOrder && p->getAttributeValue(u"n") == icu::UnicodeString::fromUTF8(std::to_string(seen)) &&
                  p->getAttributeValue(u"text") == icu::UnicodeString(u"日本");
        ++seen;
    }
    EXPECT_EQ(seen, count);
    EXPECT_TRUE(inOrder);

    QXPtr<QXXmlParser> missing = QXXmlUtil::createXmlParser();
    // A file that cannot be opened is reported by the return value and not by an exception, and
    // the parser then stands at its end.
    EXPECT_FALSE(missing->setInput(QXUri(fromUTF8((path.parent_path() / "none.xml").string()))));
    EXPECT_EQ(missing->next(), QXXmlParser::END_DOCUMENT);
    EXPECT_TRUE(QXTempFile::removeUUIDDirectory(folder));
}

} // namespace
