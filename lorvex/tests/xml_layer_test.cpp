// The name table, the attribute readers and the dispatch of root elements to the model.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include <qxcommon/QXParser.h>
#include <qxcommon/QXXmlException.h>

#include "AttributeReaders.h"
#include "LorvexTestSupport.h"
#include "ReaderDocuments.h"

using namespace QXPDFXMLReaderNS;
using namespace lorvex_test;

// Checks the path from XML text to model values, one layer at a time. Names are first mapped to
// numeric ids, attribute readers then use these ids to fetch typed values or a default, and a
// loaded document hands its root to the model when parseAll runs. The number tests compare the
// readers with the general parser bit by bit. The last tests cover which elements reach the model
// and what is left after a text or a recording is refused, where the order of loadXml before
// parseAll matters.
TEST(LorvexNameTable, IdsAndTexts) {
    // Ids run from 0 to 196, so 197 is already outside the table.
    EXPECT_EQ(ReaderNameTable::SIZE, 197);
    // Texts that stand more than once map to their first id.
    EXPECT_EQ(ReaderNameTable::idOf(U("table")), 40);
    EXPECT_EQ(ReaderNameTable::idOf(U("page")), 31);
    EXPECT_EQ(ReaderNameTable::idOf(U("cell")), 13);
    EXPECT_EQ(ReaderNameTable::idOf(U("p")), 30);
    EXPECT_EQ(ReaderNameTable::idOf(U("textbox-table")), 179);
    EXPECT_EQ(ReaderNameTable::idOf(U("cross")), 196);
    EXPECT_EQ(ReaderNameTable::idOf(U("z-order")), 139);
    EXPECT_EQ(ReaderNameTable::idOf(U("DOCUMENT")), 140);
    // Case counts; unknown and empty names are 0.
    EXPECT_EQ(ReaderNameTable::idOf(U("Table")), 0);
    EXPECT_EQ(ReaderNameTable::idOf(U("no-such-name")), 0);
    EXPECT_EQ(ReaderNameTable::idOf(U("")), 0);
    // The overload for a QXName has to give the same id as the constant that the model uses.
    EXPECT_EQ(ReaderNameTable::idOf(QXCommonNS::QXName(U("outline-id"))), A_outline_id);
    EXPECT_EQ(S(ReaderNameTable::text(N_NAMESPACE)), std::string(kNamespace));
    EXPECT_EQ(S(ReaderNameTable::text(2)), "qxp");
    EXPECT_EQ(S(ReaderNameTable::text(3)), "qxpx");
    // Going from id to text and back need not return the same id: 180 also holds "table", but
    // idOf("table") gives 40.
    EXPECT_EQ(S(ReaderNameTable::text(180)), "table");
    EXPECT_EQ(S(ReaderNameTable::text(196)), "cross");
    // Ids just past the end, below zero or far outside give an empty text or name, not an
    // exception.
    EXPECT_EQ(S(ReaderNameTable::text(197)), "");
    EXPECT_EQ(S(ReaderNameTable::text(-1)), "");
    EXPECT_TRUE(ReaderNameTable::name(500).isEmpty());
}

TEST(LorvexNameTable, EveryIdConstantNamesItsText) {
    // The constants the model uses agree with the table (a shifted entry would misread files).
    const std::pair<NameId, const char*> cases[] = {
        {E_back_color, "back-color"},
        {E_border_rd, "border-rd"},
        {E_list_text_result, "list-text-result"},
        {E_mesh_back_color, "mesh-back-color"},
        {E_section_column, "section-column"},
        {E_threads, "threads"},
        {A_align, "align"},
        {A_bound_vertical_num, "bound-vertical-num"},
        {A_c_original, "c-original"},
        {A_href, "href"},
        {A_margin_t, "margin-t"},
        {A_s_id, "s-id"},
        {A_writing_mode, "writing-mode"},
        {F_OUTLINE, "OUTLINE"},
        {FT_text, "text"},
        {FT_inline_image, "inline-image"},
        {M_horizontal, "horizontal"},
    };
    // The constants are checked through their texts, so entries moved in the table without their
    // constants show up here, with the id printed.
    for (const auto& [id, text] : cases)
        EXPECT_EQ(S(ReaderNameTable::text(id)), text) << id;
}

// The defaults passed in differ from the values expected from the text, so a reader that merely
// returned its default would fail wherever a value is to be read.
TEST(LorvexAttributeReaders, ValuesDefaultsAndNamespace) {
    // Only names in the table have an id of their own, so the attributes below borrow known names
    // whatever they hold: "title" is used here just for its empty value.
    auto id = [](const char* name) { return ReaderNameTable::idOf(U(name)); };
    Parsed v(R"(<qxp:x $NS qxp:size="12.9" qxp:width="-3.7" qxp:height="-0.5" qxp:rotation="0.75"
                 qxp:title="" qxp:bold="true" qxp:italic="TRUE" qxp:serif="1" qxp:name="abc"
                 qxp:start="12pt" qxp:end="1e400" qxp:l=" 72 " r="7"/>)");
    // Whole numbers are cut toward zero: "12.9" gives 12 and "-3.7" gives -3. "-0.5" gives 0, and
    // its default of 9 proves that the text was read.
    EXPECT_EQ(readIntAttribute(v, -1, N_NAMESPACE, id("size")), 12);
    EXPECT_EQ(readIntAttribute(v, 0, N_NAMESPACE, id("width")), -3);
    EXPECT_EQ(readIntAttribute(v, 9, N_NAMESPACE, id("height")), 0);
    EXPECT_FLOAT_EQ(readFloatAttribute(v, 0, N_NAMESPACE, id("rotation")), 0.75f);
    EXPECT_FLOAT_EQ(readFloatAttribute(v, 0, N_NAMESPACE, id("l")), 72.0f);
    // A present but empty value, an absent one and text that is no number keep the default.
    EXPECT_EQ(readIntAttribute(v, 5, N_NAMESPACE, id("title")), 5);
    EXPECT_EQ(readIntAttribute(v, 5, N_NAMESPACE, id("author")), 5);
    EXPECT_EQ(readIntAttribute(v, 5, N_NAMESPACE, id("name")), 5);
    // 1e400 is too large for a float, and the reader gives the default instead of infinity.
    EXPECT_FLOAT_EQ(readFloatAttribute(v, 2.5f, N_NAMESPACE, id("end")), 2.5f);
    // A unit after the number is passed over.
    EXPECT_FLOAT_EQ(readFloatAttribute(v, 0, N_NAMESPACE, id("start")), 12.0f);
    EXPECT_TRUE(readBoolAttribute(v, false, N_NAMESPACE, id("bold")));
    // A value that is present but is not exactly "true" means false, even though the default is
    // true. Only an empty or missing one leaves the default, as "title" shows.
    EXPECT_FALSE(readBoolAttribute(v, true, N_NAMESPACE, id("italic")));
    EXPECT_FALSE(readBoolAttribute(v, true, N_NAMESPACE, id("serif")));
    EXPECT_TRUE(readBoolAttribute(v, true, N_NAMESPACE, id("title")));
    EXPECT_EQ(S(readStringAttribute(v, U("dflt"), N_NAMESPACE, id("title"))), "dflt");
    EXPECT_EQ(S(readStringAttribute(v, U("dflt"), N_NAMESPACE, id("name"))), "abc");
    // An attribute without the PDF-XML namespace is not found.
    EXPECT_FLOAT_EQ(readFloatAttribute(v, -1, N_NAMESPACE, id("r")), -1.0f);
    // A null element is accepted and behaves like one without the attribute.
    EXPECT_EQ(readIntAttribute(nullptr, 4, N_NAMESPACE, id("size")), 4);
}

// Puts each text into an attribute of its own, then compares both readers with QXParser, which
// serves as the measure for what is a number and which value it has.
TEST(LorvexAttributeReaders, NumbersAreTheValuesOfTheGeneralParser) {
    // Hand-picked texts around every limit of the quick reading of plain decimals, then the
    // texts the analyser writes ("%.2f" of coordinates, integers) over wide ranges.
    std::vector<std::string> texts = {
        "0",
        "-0",
        "7",
        "-12",
        "007",
        "0.00",
        "-0.00",
        "0.1",
        "0.29",
        "1.005",
        "595.28",
        "841.89",
        "-3.75",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "9999999999",
        "123456789012345",
        "1234567890123456",
        "-999999999999999",
        "12345678901234567890",
        "123456789.12345",
        "0.000000000000001",
        "0.0000000000000001",
        "99999999999999.9",
        "1" + std::string(40, '0') + ".00",
        "3.4028235e38",
        "3.5e38",
        "1e3",
        "1E-3",
        "12pt",
        "2.5CM",
        " 72 ",
        "+5",
        "5.",
        ".5",
        "-.5",
        "1.2.3",
        "-",
        "--1",
        "1-",
        "0x10",
        "１２",
        "1e400",
        "1e-400",
        "nan",
        "inf",
    };
    char buf[64];
    // The fixed start value gives the same texts in each run, so a failure can be repeated. The
    // unsigned multiplication wraps around, which is well defined.
    uint64_t state = 42;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The shift leaves 53 bits, and dividing by 2 to the power of 53 gives a fraction from 0
        // up to but not including 1. Times 10 to the power of 0 to 11, the result stays below
        // 100000000000, which fits both the buffer and int64_t.
        const double magnitude = static_cast<double>(state >> 11) / 9007199254740992.0 * std::pow(10.0, i % 12);
        const double value = (state & 1) ? -magnitude : magnitude;
        // to_chars writes no terminating zero, so the string is built from the start of the buffer
        // and the returned end. It copies the characters, which lets the next line use the buffer
        // again.
        texts.emplace_back(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2).ptr);
        texts.emplace_back(buf, std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(value)).ptr);
    }
    // One document holds all texts as sibling elements. They go in without escaping, so a text
    // added to the list must not contain a quote, "<" or "&".
    std::string xml = "<qxp:x $NS>";
    for (const std::string& t : texts)
        xml += "<qxp:e qxp:l=\"" + t + "\"/>";
    Parsed parsed(xml + "</qxp:x>");
    std::size_t i = 0;
    parsed->forEachChild([&](XmlElement& e) {
        // Children come in document order, which is the order of texts, so the running index pairs
        // each element with its text.
        const std::string& text = texts[i++];
        const QXCommonNS::QXValue v = QXCommonNS::QXParser::parse(U(text));
        // A result counts as a number only if it is not null, is numeric and is not of the string
        // type. For anything else both readers must return their default of -7.
        const bool number = !v.isNull() && v.isNumber() && v.getValueType() != QXCommonNS::QXValueTypeString;
        const float real = number ? v.getRealValue(QXCommonNS::QXUnitNone) : -7.0f;
        // Comparing bits is stricter than comparing values: it tells -0 from 0, and the last bit
        // of the rounding has to agree.
        EXPECT_EQ(std::bit_cast<uint32_t>(readFloatAttribute(&e, -7.0f, N_NAMESPACE, A_l)), std::bit_cast<uint32_t>(real))
            << text;
        EXPECT_EQ(readIntAttribute(&e, -7, N_NAMESPACE, A_l), number ? v.getIntegerValue() : -7) << text;
    });
    // Without this check the test would pass even if no child had been visited.
    EXPECT_EQ(i, texts.size());
}

namespace {

// Loads and then parses, the order the model needs. The stream ends with this function, while the
// returned document lives on with its styles.
std::unique_ptr<StyleXml> loadStyles(const std::string& text) {
    auto doc = std::make_unique<StyleXml>();
    std::istringstream in(pdfxml(text));
    doc->loadXml(&in);
    doc->parseAll();
    return doc;
}

} // namespace

// The same style element is placed under different roots, so the number of runs tells whether the
// handler ran: 1 if it did, 0 if not.
TEST(LorvexDispatch, RootHandlerRunsOnlyForItsNameInTheNamespace) {
    const std::string style = R"(<qxp:style qxp:style-type="run" qxp:name="s3"/>)";
    EXPECT_EQ(loadStyles("<qxp:styles $NS>" + style + "</qxp:styles>")->styles.getNumberOfStyleRuns(), 1);
    // Another namespace, another root name, or a root outside the vocabulary: nothing is read.
    EXPECT_EQ(loadStyles("<x:styles xmlns:x=\"urn:other\" $NS>" + style + "</x:styles>")->styles.getNumberOfStyleRuns(), 0);
    EXPECT_EQ(loadStyles("<qxp:contents $NS>" + style + "</qxp:contents>")->styles.getNumberOfStyleRuns(), 0);
    EXPECT_EQ(loadStyles("<qxp:bogus $NS>" + style + "</qxp:bogus>")->styles.getNumberOfStyleRuns(), 0);
    // A "styles" element below an unknown root is found by the walk and read once.
    EXPECT_EQ(loadStyles("<qxp:bogus $NS><qxp:styles>" + style + "</qxp:styles></qxp:bogus>")->styles.getNumberOfStyleRuns(), 1);
    // One nested inside the handled root is not read a second time.
    EXPECT_EQ(loadStyles("<qxp:styles $NS>" + style + "<qxp:styles>" + style + "</qxp:styles></qxp:styles>")
                  ->styles.getNumberOfStyleRuns(),
              1);
}

TEST(LorvexDispatch, ElementsKnowTheirIdsChildrenAndText) {
    // Each character of text marks its place: a, b, d and f are text at different depths, c stands
    // in a comment and e in a processing instruction.
    Parsed e("<qxp:frame $NS>a<qxp:unknown>b<!-- c --><qxp:p>d</qxp:p></qxp:unknown><?pi e?>f<x:p xmlns:x=\"urn:x\"/></qxp:frame>");
    // The checks below go through the root pointer, so the test has to stop here if there is none.
    ASSERT_NE(e.root(), nullptr);
    EXPECT_EQ(e->getLocalNameId(), E_frame);
    EXPECT_EQ(e->getNamespaceId(), N_NAMESPACE);
    // Element children only, in order; a grandchild is not a child.
    std::vector<std::pair<NameId, NameId>> children;
    e->forEachChild([&](XmlElement& child) { children.emplace_back(child.getNamespaceId(), child.getLocalNameId()); });
    // Namespace and name are looked up separately. "unknown" is in the namespace but not in the
    // table, while x:p has a known name in a foreign namespace.
    const std::vector<std::pair<NameId, NameId>> expected{{N_NAMESPACE, N_NONE}, {N_NONE, E_p}};
    EXPECT_EQ(children, expected);
    // The text of every descendant, without comments and processing instructions.
    EXPECT_EQ(S(e->getInnerText()), "abdf");
}

// Each case loads a good document first and then one that is refused, to show that the refusal
// also discards the good one.
TEST(LorvexDispatch, RefusedTextsAndRecordingsLeaveNothingToRead) {
    const std::string good = "<qxp:styles $NS><qxp:style qxp:style-type=\"run\" qxp:name=\"s\"/></qxp:styles>";
    std::string deep;
    // The loop runs to MAX_DEPTH inclusive and so opens one element more than the limit, besides
    // the root.
    for (int i = 0; i <= QXCommonNS::QXDocument::MAX_DEPTH; ++i)
        deep += "<qxp:styles>";
    const std::pair<const char*, std::string> texts[] = {
        {"empty", ""},
        {"truncated", "<qxp:styles $NS><qxp:style>"},
        {"undeclared prefix", "<qxp:styles/>"},
        {"entity", "<!DOCTYPE d [<!ENTITY e \"x\">]><qxp:styles $NS>&e;</qxp:styles>"},
        {"nesting too deep", "<qxp:x $NS>" + deep},
    };
    for (const auto& [name, text] : texts) {
        StyleXml doc;
        std::istringstream first(pdfxml(good));
        // parseAll is deliberately not called yet, as it would already add the style. A count of 1
        // at the end would mean that the first document had survived the refused load.
        doc.loadXml(&first);
        std::istringstream in(pdfxml(text));
        EXPECT_THROW(doc.loadXml(&in), QXCommonNS::QXXmlException) << name;
        // Parsing after a failed load is allowed and finds nothing.
        doc.parseAll();
        EXPECT_EQ(doc.styles.getNumberOfStyleRuns(), 0) << name;
    }

    // Recordings: nothing complete, nesting the parser would refuse, none at all.
    auto incomplete = std::make_shared<QXCommonNS::QXXmlRecording>();
    {
        // This recorder goes out of scope without endDocument, which leaves its recording
        // incomplete.
        auto recorder = incomplete->createRecorder();
        recorder->startElement(U(std::string(kNamespace)), U("styles"));
    }
    auto tooDeep = std::make_shared<QXCommonNS::QXXmlRecording>();
    {
        auto recorder = tooDeep->createRecorder();
        for (int i = 0; i <= QXCommonNS::QXDocument::MAX_DEPTH; ++i)
            recorder->startElement(U(std::string(kNamespace)), U("styles"));
        // The recording has to be accepted as finished, so that its nesting is what loadXml
        // refuses and not a missing end.
        ASSERT_TRUE(recorder->endDocument());
    }
    const std::pair<const char*, std::shared_ptr<const QXCommonNS::QXXmlRecording>> recordings[] = {
        {"incomplete", incomplete}, {"too deep", tooDeep}, {"none", nullptr}};
    for (const auto& [name, recording] : recordings) {
        StyleXml doc;
        doc.loadXml(recordedText(good));
        EXPECT_THROW(doc.loadXml(recording), QXCommonNS::QXXmlException) << name;
        doc.parseAll();
        EXPECT_EQ(doc.styles.getNumberOfStyleRuns(), 0) << name;
    }
    StyleXml doc;
    // The cast names the overload for streams. A null stream is refused with the same exception
    // type as the null recording above.
    EXPECT_THROW(doc.loadXml(static_cast<std::istream*>(nullptr)), QXCommonNS::QXXmlException);
}
