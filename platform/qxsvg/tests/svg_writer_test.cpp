/*
 * Exercises QXSvgWriter through its public calls and parses what it wrote again with SvgProbe, so
 * checks are made on elements and attributes; the raw text is searched only where its spelling
 * matters. Draw runs a lambda between open and finish and returns the text. Tests of refused input
 * mostly drive a writer themselves, because one failed call makes the later ones and finish fail
 * too. The last tests cover file targets and the mode that checks a drawing without writing it.
 */
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SvgProbe.h"
#include "qxsvg/QXSvgWriter.h"
#include "testsupport/TempDir.h"

using namespace QXSvgNS;
using Svg = QXSvgTest::SvgProbe;

namespace {

// Draws with f into a width x height drawing and returns the text.
template <class F>
std::string Draw(double width, double height, F&& f, bool expectOk = true) {
    std::ostringstream out;
    QXSvgWriter w;
    w.setGenerator("QXPDFAnalyzer");
    // EXPECT, not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(w.open(out, width, height));
    f(w);
    // A lambda that provokes a failure must pass expectOk = false, since finish reports failures
    // of earlier calls.
    EXPECT_EQ(w.finish(), expectOk) << w.errorMessage();
    return out.str();
}

// Written apart from the encoder, so that a mistake there is not mirrored here. Takes only
// alphabet characters and padding; others are not detected.
std::string Base64Decode(const std::string& s) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : s) {
        if (c == '=')
            break;
        v = (v << 6) | static_cast<unsigned>(alphabet.find(c));
        bits += 6;
        // bits counts the bits of v not yet put out. For "iV" the values 34 and 21 give v = 34 *
        // 64 + 21 = 2197 with 12 bits; shifting right by 4 yields 137 = 0x89, and 4 bits wait for
        // the next character.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return out;
}


// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The PNG signature and the beginning of a header chunk, not a decodable image. Its 19 bytes are
// one more than a multiple of three, so encoding it also takes the path that pads with "==".
const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 1, 2, 3};

} // namespace

TEST(SvgWriter, RootIsSizedInPointsWithViewBoxAndGenerator) {
    const std::string text = Draw(210.5, 99.25, [](QXSvgWriter&) {});
    Svg svg(text);
    ASSERT_TRUE(svg.parsed()) << text;
    EXPECT_EQ(svg.str("/s:svg/@width"), "210.5pt");
    EXPECT_EQ(svg.str("/s:svg/@height"), "99.25pt");
    EXPECT_EQ(svg.str("/s:svg/@viewBox"), "0 0 210.5 99.25");
    EXPECT_EQ(svg.str("/s:svg/@version"), "1.1");
    EXPECT_NE(text.find("<!-- Generator: QXPDFAnalyzer -->"), std::string::npos) << text;
    // XPath matches by namespace and would accept prefixed elements as well, so only the raw text
    // can show that no prefix is used.
    EXPECT_EQ(text.find("svg:"), std::string::npos) << "elements use the default namespace: " << text;
}

TEST(SvgWriter, RefusesSizesThatAreNotPositiveAndFinite) {
    // HUGE_VAL is infinity. The height of 10 is valid, so the width alone causes the refusal.
    for (double w : {0.0, -3.0, std::nan(""), HUGE_VAL}) {
        std::ostringstream out;
        QXSvgWriter writer;
        EXPECT_FALSE(writer.open(out, w, 10)) << w;
        EXPECT_FALSE(writer.finish());
        EXPECT_TRUE(writer.hasError());
    }
}

TEST(SvgWriter, PathsCarryFillStrokeDashCapsAndJoins) {
    const std::string text = Draw(100, 100, [](QXSvgWriter& w) {
        QXSvgPath p;
        p.moveTo(1, 2);
        // Three decimals are kept: 10.12345 becomes 10.123, and -0.0001 rounds to zero and must
        // lose its sign, giving "L10.123 0".
        p.lineTo(10.12345, -0.0001);
        p.cubicTo(1, 1, 2, 2, 3, 3);
        p.close();
        QXSvgPaint paint = QXSvgPaint::filled(0x12ab34, QXSvgFillRule::EvenOdd);
        paint.stroke = true;
        paint.strokeRGB = 0xff0000;
        paint.strokeWidth = 1.5;
        paint.dash = {3, 1.25};
        paint.dashOffset = 2;
        paint.lineCap = QXSvgLineCap::Round;
        paint.lineJoin = QXSvgLineJoin::Bevel;
        EXPECT_TRUE(w.drawPath(p, paint));

        // SVG paints nothing for a stroke width of 0, so the writer puts 0.25 in its place, as
        // checked below.
        QXSvgPaint thin = QXSvgPaint::stroked(0x000000, 0); // hairline
        thin.lineCap = QXSvgLineCap::Square;
        // Differs from SVG's default of 4, so the attribute has to be present.
        thin.miterLimit = 10;
        thin.dash = {0, 0}; // all zero: solid
        EXPECT_TRUE(w.drawPath(p, thin));

        QXSvgPaint none; // neither fill nor stroke: nothing written
        EXPECT_TRUE(w.drawPath(p, none));
        EXPECT_TRUE(w.drawPath(QXSvgPath{}, paint)); // empty path: nothing written
    });
    Svg svg(text);
    ASSERT_TRUE(svg.parsed()) << text;
    // Four paths were handed over; the count of 2 shows that the unpainted and the empty one left
    // no element, while their calls still returned true.
    ASSERT_EQ(svg.count("//s:path"), 2) << text;
    // [1] and [2] count among the children of one parent. That works here because both paths are
    // siblings; compare the parenthesized form in the clipping tests.
    EXPECT_EQ(svg.str("//s:path[1]/@d"), "M1 2L10.123 0C1 1 2 2 3 3Z");
    EXPECT_EQ(svg.str("//s:path[1]/@fill"), "#12ab34");
    EXPECT_EQ(svg.str("//s:path[1]/@fill-rule"), "evenodd");
    EXPECT_EQ(svg.str("//s:path[1]/@stroke"), "#ff0000");
    EXPECT_EQ(svg.str("//s:path[1]/@stroke-width"), "1.5");
    EXPECT_EQ(svg.str("//s:path[1]/@stroke-dasharray"), "3 1.25");
    EXPECT_EQ(svg.str("//s:path[1]/@stroke-dashoffset"), "2");
    EXPECT_EQ(svg.str("//s:path[1]/@stroke-linecap"), "round");
    EXPECT_EQ(svg.str("//s:path[1]/@stroke-linejoin"), "bevel");
    EXPECT_EQ(svg.str("//s:path[2]/@fill"), "none");
    EXPECT_EQ(svg.count("//s:path[2]/@fill-rule"), 0);
    EXPECT_EQ(svg.str("//s:path[2]/@stroke-width"), "0.25");
    EXPECT_EQ(svg.str("//s:path[2]/@stroke-linecap"), "square");
    EXPECT_EQ(svg.str("//s:path[2]/@stroke-miterlimit"), "10");
    EXPECT_EQ(svg.count("//s:path[2]/@stroke-dasharray"), 0);
}

TEST(SvgWriter, RectanglesWindAsTheirSizesSay) {
    const std::string text = Draw(100, 100, [](QXSvgWriter& w) {
        // Corners go along the width first, then the height. With width -30 the second corner is
        // at 10 - 30 = -20, which reverses the winding; the sizes are not normalized, because
        // direction matters under the nonzero rule.
        w.drawRect(10, 20, 30, 40, QXSvgPaint::filled(0));
        w.drawRect(10, 20, -30, 40, QXSvgPaint::filled(0));
    });
    Svg svg(text);
    EXPECT_EQ(svg.str("//s:path[1]/@d"), "M10 20L40 20L40 60L10 60Z");
    EXPECT_EQ(svg.str("//s:path[2]/@d"), "M10 20L-20 20L-20 60L10 60Z");
}

TEST(SvgWriter, NonFiniteCoordinatesFailTheDrawing) {
    std::ostringstream out;
    QXSvgWriter w;
    ASSERT_TRUE(w.open(out, 10, 10));
    QXSvgPath p;
    p.moveTo(0, 0);
    // The path accepts the call but turns invalid; the refusal comes when it is drawn.
    p.lineTo(std::nan(""), 1);
    EXPECT_FALSE(p.isValid());
    EXPECT_FALSE(w.drawPath(p, QXSvgPaint::filled(0)));
    EXPECT_FALSE(w.drawRect(0, 0, 1, 1, QXSvgPaint::filled(0))) << "every later call fails too";
    EXPECT_FALSE(w.finish());
    // Read after several failed calls: the message must still name the non-finite coordinate that
    // started it.
    EXPECT_NE(w.errorMessage().find("finite"), std::string::npos) << w.errorMessage();
}

TEST(SvgWriter, ClipsDefineClipPathsThatLaterDrawingIsInside) {
    const std::string text = Draw(100, 100, [](QXSvgWriter& w) {
        // A clip lasts until the popState that matches this call, so each set of clips gets its
        // own state level.
        EXPECT_TRUE(w.pushState());
        QXSvgPath a;
        a.rect(0, 0, 50, 50);
        EXPECT_TRUE(w.clip(a, QXSvgFillRule::NonZero));
        QXSvgPath b;
        b.moveTo(0, 0);
        b.lineTo(60, 0);
        b.lineTo(0, 60);
        EXPECT_TRUE(w.clip(b, QXSvgFillRule::EvenOdd));
        EXPECT_TRUE(w.drawRect(0, 0, 100, 100, QXSvgPaint::filled(0x0000ff)));
        EXPECT_TRUE(w.popState());
        EXPECT_TRUE(w.drawRect(1, 1, 2, 2, QXSvgPaint::filled(0))); // outside every clip
        EXPECT_TRUE(w.pushState());
        // An empty clipping path is still written as a clipPath, one without children, which hides
        // everything drawn inside it. Leaving it out would show everything instead.
        EXPECT_TRUE(w.clip(QXSvgPath{}, QXSvgFillRule::NonZero)); // keeps nothing
        EXPECT_TRUE(w.popState());
    });
    Svg svg(text);
    ASSERT_TRUE(svg.parsed()) << text;
    ASSERT_EQ(svg.count("//s:clipPath"), 3);
    // The parentheses select from the whole document in document order; without them the index
    // would count within each parent.
    const std::string id1 = svg.str("(//s:clipPath)[1]/@id");
    const std::string id2 = svg.str("(//s:clipPath)[2]/@id");
    EXPECT_NE(id1, id2);
    // The blue rectangle lies in a group clipped by the second path, inside one clipped by the first.
    EXPECT_EQ(svg.str("//s:path[@fill='#0000ff']/../@clip-path"), "url(#" + id2 + ")");
    // One ".." reaches the innermost group, two the group around it: nested groups are what makes
    // successive clips intersect.
    EXPECT_EQ(svg.str("//s:path[@fill='#0000ff']/../../@clip-path"), "url(#" + id1 + ")");
    EXPECT_EQ(svg.str("(//s:clipPath)[1]/s:path/@d"), "M0 0L50 0L50 50L0 50Z");
    // Nonzero is SVG's default clip rule, so no attribute is written for it.
    EXPECT_EQ(svg.count("(//s:clipPath)[1]/s:path/@clip-rule"), 0);
    EXPECT_EQ(svg.str("(//s:clipPath)[2]/s:path/@clip-rule"), "evenodd");
    EXPECT_EQ(svg.count("(//s:clipPath)[3]/*"), 0);
    EXPECT_EQ(svg.count("/s:svg/s:path[@fill='#000000']"), 1) << "popState closed the clipped groups";
}

TEST(SvgWriter, EachDistinctClippingPathIsDefinedOnceAndReferredTo) {
    QXSvgPath square;
    square.rect(0, 0, 50, 50);
    QXSvgPath other;
    other.rect(10, 10, 20, 20);
    const std::string text = Draw(100, 100, [&](QXSvgWriter& w) {
        // The same path under the same rule, again and again: one definition.
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(w.pushState());
            EXPECT_TRUE(w.clip(square, QXSvgFillRule::NonZero));
            EXPECT_TRUE(w.drawRect(0, 0, 10, 10, QXSvgPaint::filled(0x00ff00)));
            EXPECT_TRUE(w.popState());
        }
        // The same path under the other rule, and another path: one more each.
        const std::string evenOdd = w.defineClip(square, QXSvgFillRule::EvenOdd);
        // Defining a clip only returns an id and opens no group; clipWith does that. Asking again
        // for the same path and rule must return the same id.
        const std::string second = w.defineClip(other, QXSvgFillRule::NonZero);
        EXPECT_EQ(w.defineClip(other, QXSvgFillRule::NonZero), second);
        EXPECT_NE(evenOdd, second);
        EXPECT_TRUE(w.pushState());
        EXPECT_TRUE(w.clipWith(evenOdd));
        EXPECT_TRUE(w.clipWith(second));
        EXPECT_TRUE(w.drawRect(0, 0, 100, 100, QXSvgPaint::filled(0x0000ff)));
        EXPECT_TRUE(w.popState());
    });
    Svg svg(text);
    ASSERT_TRUE(svg.parsed()) << text;
    // The square under nonzero, the square under even-odd, and the other path.
    EXPECT_EQ(svg.count("//s:clipPath"), 3);
    // One group for each of the three rounds, plus the two nested clipWith calls.
    EXPECT_EQ(svg.count("//s:g[@clip-path]"), 5);
    const std::string first = svg.str("(//s:clipPath)[1]/@id");
    EXPECT_EQ(svg.count("//s:g[@clip-path='url(#" + first + ")']/s:path[@fill='#00ff00']"), 3);
    // The even-odd clip was applied first, so it is on the outer of the two groups, and it is the
    // second definition in the document.
    EXPECT_EQ(svg.str("//s:path[@fill='#0000ff']/../../@clip-path"), "url(#" + svg.str("(//s:clipPath)[2]/@id") + ")");

    // An id no clipping path has is refused.
    for (const char* id : {"clip1", "clip2", "clip", "clipx", "other"}) {
        // Every id gets a fresh writer, as a refusal spoils the one it happens in. After a single
        // definition only "clip1" exists; "clip2" has the right form but no definition yet.
        QXSvgWriter w;
        std::ostringstream out;
        ASSERT_TRUE(w.open(out, 10, 10));
        ASSERT_FALSE(w.defineClip(square, QXSvgFillRule::NonZero).empty());
        EXPECT_EQ(w.clipWith(id), std::string(id) == "clip1") << id;
    }
}

TEST(SvgWriter, GroupsCarryTransformsAndOpacityAndStayBalanced) {
    const std::string text = Draw(
        100, 100, [](QXSvgWriter& w) {
            // The values are in the order of SVG's matrix(): x' = -y + 50 and y' = x + 10, a
            // quarter turn that takes (1, 0) to (50, 11).
            EXPECT_TRUE(w.beginGroup(QXSvgMatrix{0, 1, -1, 0, 50, 10}, 0.5));
            EXPECT_TRUE(w.beginGroup());
            EXPECT_TRUE(w.beginGroup(QXSvgMatrix{2, -0.0, -0.0, 3, -0.0, 4}));
            EXPECT_TRUE(w.endGroup()); // identity: no attributes
            EXPECT_TRUE(w.pushState());
            // Two groups are still open here, but both were begun before pushState, so ending one
            // would break the nesting of the state level.
            EXPECT_FALSE(w.endGroup()) << "a group outside the state level cannot be ended inside it";
        },
        false);
    (void)text;
    // The same three groups without the offending call. The two endGroup calls close the innermost
    // and the middle one.
    const std::string ok = Draw(100, 100, [](QXSvgWriter& w) {
        EXPECT_TRUE(w.beginGroup(QXSvgMatrix{0, 1, -1, 0, 50, 10}, 0.5));
        EXPECT_TRUE(w.beginGroup());
        EXPECT_TRUE(w.beginGroup(QXSvgMatrix{2, -0.0, -0.0, 3, -0.0, 4}));
        EXPECT_TRUE(w.endGroup());
        EXPECT_TRUE(w.drawRect(0, 0, 1, 1, QXSvgPaint::filled(0)));
        EXPECT_TRUE(w.endGroup());
        // left open: finish closes it
    });
    Svg svg(ok);
    // Parsing succeeds only if finish wrote the end tag of the outermost group, since libxml2
    // rejects unclosed elements.
    ASSERT_TRUE(svg.parsed()) << ok;
    EXPECT_EQ(svg.str("/s:svg/s:g/@transform"), "matrix(0 1 -1 0 50 10)");
    EXPECT_EQ(svg.str("/s:svg/s:g/@opacity"), "0.5");
    EXPECT_EQ(svg.count("/s:svg/s:g/s:g/@*"), 0);
    EXPECT_EQ(svg.str("/s:svg/s:g/s:g/s:g/@transform"), "matrix(2 0 0 3 0 4)") << "no negated zeros";

    std::ostringstream out;
    QXSvgWriter w;
    ASSERT_TRUE(w.open(out, 1, 1));
    // No pushState came before, so there is no level to leave.
    EXPECT_FALSE(w.popState());
}

TEST(SvgWriter, EmbeddedImagesAreDataUrisOfTheirBytes) {
    const std::string text = Draw(100, 100, [](QXSvgWriter& w) {
        // The bytes say PNG whatever the caller says.
        EXPECT_TRUE(w.drawEmbeddedImage(10, 20, -5, 8, kPng, sizeof kPng, QXSvgImageFormat::JPEG));
        // Only the two signature letters are set and the rest is zero. No format is passed, so
        // image/bmp below must come from the bytes.
        const unsigned char bmp[30] = {'B', 'M'};
        EXPECT_TRUE(w.drawEmbeddedImage(0, 0, 1, 1, bmp, sizeof bmp));
    });
    Svg svg(text);
    ASSERT_TRUE(svg.parsed()) << text;
    ASSERT_EQ(svg.count("//s:image"), 2);
    // The box spans from 10 to 10 - 5 = 5, so its left edge is 5 and its width 5; SVG does not
    // allow a negative width.
    EXPECT_EQ(svg.str("//s:image[1]/@x"), "5") << "a negative width is flipped";
    EXPECT_EQ(svg.str("//s:image[1]/@width"), "5");
    // Without "none" a viewer would keep the image's own proportions instead of filling the 5 x 8
    // box.
    EXPECT_EQ(svg.str("//s:image[1]/@preserveAspectRatio"), "none");
    const std::string href = svg.str("//s:image[1]/@x:href");
    const std::string prefix = "data:image/png;base64,";
    // rfind with position 0 tests for a prefix. ASSERT, because the substr below relies on it.
    ASSERT_EQ(href.rfind(prefix, 0), 0u) << href;
    // The length is passed because the data holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(Base64Decode(href.substr(prefix.size())), std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
    EXPECT_EQ(svg.str("//s:image[2]/@x:href").rfind("data:image/bmp;base64,", 0), 0u);

    std::ostringstream out;
    QXSvgWriter w;
    ASSERT_TRUE(w.open(out, 1, 1));
    const unsigned char junk[] = {1, 2, 3, 4};
    EXPECT_FALSE(w.drawEmbeddedImage(0, 0, 1, 1, junk, sizeof junk)) << "unknown bytes are refused";
}

TEST(SvgWriter, LinkedImagesStayInsideTheDrawingsFolder) {
    struct Case {
        const char* name;
        bool accepted;
        const char* href;
    };
    // Accepted names come back percent-encoded, with a space as %20, '#' as %23 and '%' as %25,
    // while '/' stays a separator. Refused are parent folders, absolute paths, URLs, backslashes,
    // empty segments, an empty name and control characters.
    const Case cases[] = {
        {"doc_3.png", true, "doc_3.png"},
        {"img/a b#1%.jpeg", true, "img/a%20b%231%25.jpeg"},
        {"../secret.png", false, ""},
        {"img/../../x.png", false, ""},
        {"/etc/passwd", false, ""},
        {"file:///etc/passwd", false, ""},
        {"http://example.com/a.png", false, ""},
        {"a\\b.png", false, ""},
        {"a//b.png", false, ""},
        {"", false, ""},
        {"a\nb.png", false, ""},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        QXSvgWriter w;
        ASSERT_TRUE(w.open(out, 10, 10));
        EXPECT_EQ(w.drawLinkedImage(0, 0, 10, 10, c.name), c.accepted) << c.name;
        // A refused name fails the whole drawing, not just the one call, so each case has its own
        // writer.
        EXPECT_EQ(w.finish(), c.accepted) << c.name;
        if (c.accepted) {
            Svg svg(out.str());
            EXPECT_EQ(svg.str("//s:image/@x:href"), c.href);
        }
    }
}

TEST(SvgWriter, TextIsEscapedAndKeepsItsSpaces) {
    const std::string text = Draw(100, 100, [](QXSvgWriter& w) {
        QXSvgTextStyle style;
        style.fontFamily = "IPAGothic, sans-serif";
        style.fontSize = 9.5;
        style.bold = true;
        style.fillRGB = 0x336699;
        // U+0001 cannot occur in XML 1.0, not even as a character reference, so it has to be
        // replaced for the document to parse.
        EXPECT_TRUE(w.drawText(3, 12, icu::UnicodeString(u"a <b> & c  \u65e5\u0001"), style));
    });
    Svg svg(text);
    ASSERT_TRUE(svg.parsed()) << text;
    // The parser has undone the escaping, so this compares the characters themselves. The last six
    // bytes are UTF-8 for U+65E5 and for U+FFFD, the replacement of U+0001.
    EXPECT_EQ(svg.str("//s:text"), "a <b> & c  \xe6\x97\xa5\xef\xbf\xbd");
    EXPECT_EQ(svg.str("//s:text/@font-family"), "IPAGothic, sans-serif");
    EXPECT_EQ(svg.str("//s:text/@font-size"), "9.5");
    EXPECT_EQ(svg.str("//s:text/@font-weight"), "bold");
    EXPECT_EQ(svg.str("//s:text/@fill"), "#336699");
    // Without this attribute viewers may collapse the two spaces after "c" into one.
    EXPECT_NE(text.find("xml:space=\"preserve\""), std::string::npos) << text;
}

TEST(SvgWriter, NumbersAreShortAndNeverExponents) {
    const std::string text = Draw(1e7, 0.0004, [](QXSvgWriter& w) {
        QXSvgPath p;
        p.moveTo(123456789.0, -0.0004);
        // The sum is 0.30000000000000004 as a double and must come out as 0.3; 2.5e-5 rounds to 0.
        p.lineTo(0.1 + 0.2, 2.5e-5);
        p.lineTo(-1e300, 1e308);
        w.drawPath(p, QXSvgPaint::stroked(0, 1));
    });
    Svg svg(text);
    EXPECT_EQ(svg.str("/s:svg/@width"), "10000000pt");
    const std::string d = svg.str("//s:path/@d");
    EXPECT_EQ(d.substr(0, d.find("L-")), "M123456789 0L0.3 0");
    // Huge values are written out in full, never as a wrong or infinite number.
    EXPECT_EQ(d.find_first_not_of("0123456789", d.find("L-") + 2), d.find("L-") + 303) << d;
    // Only the first digit and the length are compared: the nearest double is not exactly 1e300,
    // so the later digits are not all zero.
    EXPECT_EQ(d.substr(d.find("L-") + 2, 1), "1");
    // The last number runs from the final space to the end of the data; 1e308 has 309 digits.
    EXPECT_EQ(d.size() - d.rfind(' ') - 1, 309u) << d;
}

TEST(SvgWriter, FileTargetIsReplacedOnlyByAFinishedDrawing) {
    testsupport::TempDir dir;
    const auto target = dir.path() / "figure.svg";
    {
        // The temporary stream closes at the end of this statement, so the old content is on disk
        // before a writer opens the target.
        std::ofstream(target) << "old";
    }
    {
        // The inner scope matters: the writer's destructor must have run before the file is read
        // again.
        QXSvgWriter w;
        ASSERT_TRUE(w.open(target, 10, 10));
        w.drawRect(0, 0, 5, 5, QXSvgPaint::filled(0));
        // destroyed unfinished
    }
    EXPECT_EQ(ReadFile(target), "old");
    {
        QXSvgWriter w;
        ASSERT_TRUE(w.open(target, 10, 10));
        QXSvgPath bad;
        // An infinite coordinate, so finish is called on a failed drawing; that must leave the old
        // file just as abandoning it does.
        bad.moveTo(HUGE_VAL, 0);
        EXPECT_FALSE(w.drawPath(bad, QXSvgPaint::filled(0)));
        EXPECT_FALSE(w.finish());
    }
    EXPECT_EQ(ReadFile(target), "old");
    {
        QXSvgWriter w;
        ASSERT_TRUE(w.open(target, 10, 10));
        EXPECT_TRUE(w.drawRect(0, 0, 5, 5, QXSvgPaint::filled(0)));
        EXPECT_TRUE(w.finish());
        EXPECT_FALSE(w.finish()) << "a finished drawing cannot be finished again";
    }
    Svg svg(ReadFile(target));
    EXPECT_EQ(svg.count("//s:path"), 1);
    // The list must hold the target alone, after two given-up drawings and one finished.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"figure.svg"}) << "no temporary file is left";

    QXSvgWriter w;
    // The writer does not create missing folders.
    EXPECT_FALSE(w.open(dir.path() / "missing-folder" / "f.svg", 10, 10));
    EXPECT_FALSE(w.finish());
}

// A drawing that is only checked fails exactly where the written one fails, call by call.
TEST(SvgWriter, AnUnwrittenDrawingRefusesWhatAWrittenOneRefuses) {
    const double nan = std::nan("");
    QXSvgPath square, broken, empty;
    square.rect(1, 1, 4, 4);
    broken.moveTo(0, 0);
    broken.lineTo(nan, 1);
    QXSvgPaint dashed = QXSvgPaint::stroked(0, 1);
    // The NaN is in the paint rather than the path, so checking path coordinates alone would miss
    // it.
    dashed.dash = {2, nan};
    const unsigned char junk[] = {1, 2, 3, 4};
    struct Case {
        const char* name;
        double width, height;
        // Each call reports success as a bool; defineClip, which returns an id, is adapted by
        // testing for a non-empty one. The lambdas capture the paths above by reference.
        std::vector<std::function<bool(QXSvgWriter&)>> calls;
    };
    const std::vector<Case> cases = {
        {"a plain drawing", 20, 10, {[&](QXSvgWriter& w) { return w.drawPath(square, QXSvgPaint::filled(0x102030)); }, [&](QXSvgWriter& w) { return w.drawEmbeddedImage(0, 0, 5, 5, kPng, sizeof kPng); }, [&](QXSvgWriter& w) { return w.clipWith(w.defineClip(square, QXSvgFillRule::EvenOdd)); }, [&](QXSvgWriter& w) { return w.drawPath(empty, QXSvgPaint::filled(0)); }, [&](QXSvgWriter& w) { return w.endGroup(); }}},
        {"a size of no drawing", 0, 10, {[&](QXSvgWriter& w) { return w.drawPath(square, QXSvgPaint::filled(0)); }}},
        {"a path off the numbers", 20, 10, {[&](QXSvgWriter& w) { return w.drawPath(broken, QXSvgPaint::filled(0)); }, [&](QXSvgWriter& w) { return w.drawPath(square, QXSvgPaint::filled(0)); }}},
        {"a dash off the numbers", 20, 10, {[&](QXSvgWriter& w) { return w.drawPath(square, dashed); }}},
        {"a clip off the numbers", 20, 10, {[&](QXSvgWriter& w) { return !w.defineClip(broken, QXSvgFillRule::NonZero).empty(); }}},
        {"an unknown clip", 20, 10, {[&](QXSvgWriter& w) { return w.clipWith("clip7"); }}},
        {"image bytes of no format", 20, 10, {[&](QXSvgWriter& w) { return w.drawEmbeddedImage(0, 0, 1, 1, junk, sizeof junk); }}},
        {"an image off the numbers", 20, 10, {[&](QXSvgWriter& w) { return w.drawEmbeddedImage(nan, 0, 1, 1, kPng, sizeof kPng); }}},
        {"a group too many", 20, 10, {[&](QXSvgWriter& w) { return w.pushState(); }, [&](QXSvgWriter& w) { return w.endGroup(); }}},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        QXSvgWriter written, unwritten;
        // The result of opening is the first entry. Calls go on even if it is false, which covers
        // writers that never opened.
        std::vector<bool> expected{written.open(out, c.width, c.height)}, got{unwritten.openUnwritten(c.width, c.height)};
        // Both writers get the same calls in the same order, and a failure does not stop the loop,
        // so the lasting effect of an error is compared too. The path with a NaN gives true for
        // open, then false for both draws and for finish.
        for (const auto& call : c.calls) {
            expected.push_back(call(written));
            got.push_back(call(unwritten));
        }
        expected.push_back(written.finish());
        got.push_back(unwritten.finish());
        // Only agreement is checked, not which calls succeed; the other tests settle that for the
        // written drawing.
        EXPECT_EQ(got, expected) << c.name;
        EXPECT_EQ(unwritten.hasError(), written.hasError()) << c.name;
    }
}
