// ICC profiles, output intents, the per-object checks and embedded files.
#include <fstream>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <qpdf/QPDF.hh>

#include "LevelClasses.h"
#include "MendrixFixture.h"

namespace {

using namespace mendrix_test;
using QXPDFFixUpNS::QXPDFFixdUpPDF;

// Binary mode keeps the profile bytes as they are on disk. A file that cannot be opened gives an
// empty string and no error, so a wrong path shows up only in the checks that use the bytes.
std::string fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A copy of a profile with another major version in its header.
std::string withMajorVersion(std::string profile, unsigned char major) {
    // Byte 8 of an ICC header holds the major version. The string must be longer than that, and
    // being a by-value copy it leaves the caller's profile unchanged.
    profile[8] = char(major);
    return profile;
}

// ---- profiles ----

TEST(ICCProfiles, LoadAndCheckComponents) {
    // components is the number the caller asks for, not what the profile has. The result is 0 when
    // they agree, 238 when a readable profile has another number, and 41 when the bytes are no
    // profile.
    struct Case {
        std::string bytes;
        int components;
        int expected;
    };
    // Gray has one component and so fails for 3 and for 4. Lab has three and passes here, since
    // loading compares only the count; its class is judged by checkICCProfile in the next test.
    const std::vector<Case> cases = {
        {fileBytes(kSRGB), 3, 0},
        {fileBytes(kSRGB), 4, 238},
        {fileBytes(kGray), 3, 238},
        {fileBytes(kGray), 4, 238},
        {fileBytes(kLab), 3, 0},
        {fileBytes(kCMYK), 4, 0},
        {pdfaBytes(cleanDocument().bytes()), 3, 41},
        {"", 3, 41},
    };
    for (const Case& c : cases) {
        // Loading consumes the stream, so each case gets a fresh one.
        std::istringstream in(c.bytes);
        EXPECT_EQ(QXPDFFixdUpPDF::loadICCProfile(&in, c.components), c.expected) << c.bytes.size() << " " << c.components;
    }
}

TEST(ICCProfiles, VersionAndClassPerLevel) {
    struct Case {
        std::string bytes;
        int level1, level2;
    };
    const std::vector<Case> cases = {
        {fileBytes(kCMYKv4), 239, 0},                     // version 4 output profile
        {fileBytes(kSRGBv4), 239, 0},                     // version 4 display profile
        {fileBytes(kLab), 242, 242},                      // colour-space class
        {withMajorVersion(fileBytes(kLab), 4), 239, 242}, // version first at level 1
        {fileBytes(kSRGB), 0, 0},
    };
    auto w1 = QXPDFFixUpNS::createWorker(QXPDFFixUp::PDFA_1B);
    auto w2 = QXPDFFixUpNS::createWorker(QXPDFFixUp::PDFA_2B);
    for (const Case& c : cases) {
        // The open must succeed before either worker sees the handle. A failed ASSERT leaves the
        // test at once, with nothing to close.
        cmsHPROFILE p = cmsOpenProfileFromMem(c.bytes.data(), cmsUInt32Number(c.bytes.size()));
        ASSERT_TRUE(p) << "profile of " << c.bytes.size() << " bytes, version " << int(c.bytes[8]);
        int n = 0;
        EXPECT_EQ(w1->checkICCProfile(p, &n), c.level1);
        // The count is an output of the check; it is reset so that the second worker does not
        // start from the first one's result.
        n = 0;
        EXPECT_EQ(w2->checkICCProfile(p, &n), c.level2);
        cmsCloseProfile(p);
    }
}

// ---- output intents ----

std::string intent(const std::string& profileRef, const char* s = "/GTS_PDFA1") {
    // Only the profile reference and the standard in /S vary. The condition identifier is fixed,
    // so a finding in the cases below cannot come from a missing one.
    return std::string("<< /Type /OutputIntent /S ") + s + " /OutputConditionIdentifier (x) /DestOutputProfile " +
           profileRef + " >>";
}

TEST(OutputIntents, ExistingIntentsAreChecked) {
    testsupport::PdfBuilder base = cleanDocument();
    testsupport::Ref rgb = base.stream("<< /N 3 >>", fileBytes(kSRGB));
    // The same bytes as rgb in a second stream object. Two intents count as having different
    // profiles when they point to different objects, even if the contents are equal: that case
    // gives 229 and 230, while sharing rgb gives 229 alone.
    testsupport::Ref rgb2 = base.stream("<< /N 3 >>", fileBytes(kSRGB));
    // The dictionary claims two components although the sRGB profile inside has three.
    testsupport::Ref two = base.stream("<< /N 2 >>", fileBytes(kSRGB));
    testsupport::Ref v4 = base.stream("<< /N 4 >>", fileBytes(kCMYKv4));
    testsupport::Ref junk = base.stream("<< /N 3 >>", "not a profile");
    struct Case {
        const char* what;
        std::string intents;
        Level level;
        std::vector<int> expected;
    };
    // The last case points to the junk profile that gives 231 elsewhere, yet passes: an intent
    // whose /S names another standard is not held to these rules.
    const std::vector<Case> cases = {
        {"one good intent", "[" + intent(objRef(rgb)) + "]", QXPDFFixUp::PDFA_2B, {0}},
        {"two sharing a profile", "[" + intent(objRef(rgb)) + intent(objRef(rgb)) + "]", QXPDFFixUp::PDFA_2B, {229}},
        {"two different profiles", "[" + intent(objRef(rgb)) + intent(objRef(rgb2)) + "]", QXPDFFixUp::PDFA_2B, {229, 230}},
        {"two components", "[" + intent(objRef(two)) + "]", QXPDFFixUp::PDFA_2B, {243}},
        {"version 4 at level 1", "[" + intent(objRef(v4)) + "]", QXPDFFixUp::PDFA_1B, {244}},
        {"version 4 at level 2", "[" + intent(objRef(v4)) + "]", QXPDFFixUp::PDFA_2B, {0}},
        {"unreadable profile", "[" + intent(objRef(junk)) + "]", QXPDFFixUp::PDFA_2B, {231}},
        {"no profile", "[<< /Type /OutputIntent /S /GTS_PDFA1 >>]", QXPDFFixUp::PDFA_2B, {231}},
        {"another standard", "[" + intent(objRef(junk), "/GTS_PDFX") + "]", QXPDFFixUp::PDFA_2B, {0}},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy, so its /OutputIntents does not reach the next. The
        // references taken from base are used in the copy.
        testsupport::PdfBuilder pdf = base;
        // The metadata must claim part 1 for a level 1 run, so that the intent is the only thing
        // left to find.
        if (c.level == QXPDFFixUp::PDFA_1B) pdf.xmpMetadata(xmpPacket({pdfaId(1, "B")}));
        pdf.catalog("OutputIntents", c.intents);
        EXPECT_EQ(validate(c.level, pdfaBytes(pdf.bytes())), c.expected) << c.what;
    }
}

TEST(OutputIntents, DecisionsFromColourUse) {
    // The colour-use flags are set by the page rules; here they are set by hand on a worker that
    // has loaded a document with the given intents.
    testsupport::PdfBuilder base = cleanDocument();
    testsupport::Ref rgb = base.stream("<< /N 3 >>", fileBytes(kSRGB));
    testsupport::Ref cmyk = base.stream("<< /N 4 >>", fileBytes(kCMYK));
    struct Case {
        const char* what;
        std::string intents; // empty: none
        bool fixMode;
        QXPDFFixUpNS::UsageFlags usage;
        std::vector<int> expected;
        // Length of /OutputIntents after the check, with 0 standing for no such key.
        int intentsAfter;
    };
    QXPDFFixUpNS::UsageFlags rgbUse;
    rgbUse.usesDeviceRGB = true;
    QXPDFFixUpNS::UsageFlags cmykUse;
    cmykUse.usesDeviceCMYK = true;
    // Starts from the plain CMYK use, so both flags are set: CMYK is used, and a default space
    // covers it. With an RGB intent this turns 233 into no finding.
    QXPDFFixUpNS::UsageFlags cmykWithDefault = cmykUse;
    cmykWithDefault.usesDeviceCMYKWithDefault = true;
    QXPDFFixUpNS::UsageFlags altGray;
    altGray.alternateUsesDeviceGray = true;
    // A validation leaves the array as it was. A fix acts only when a colour use calls for an
    // intent: with RGB used, a CMYK intent is replaced and not joined by a second, and a duplicate
    // is removed along with its 229. With no use set, both duplicates stay and so does the 229.
    const std::vector<Case> cases = {
        {"no intent, RGB", "", false, rgbUse, {227}, 0},
        {"no intent, alternate gray", "", false, altGray, {228}, 0},
        {"RGB intent, CMYK used", "[" + intent(objRef(rgb)) + "]", false, cmykUse, {233}, 1},
        {"RGB intent, CMYK with a default space", "[" + intent(objRef(rgb)) + "]", false, cmykWithDefault, {}, 1},
        {"CMYK intent, RGB used", "[" + intent(objRef(cmyk)) + "]", false, rgbUse, {232}, 1},
        {"fix: no intent, RGB", "", true, rgbUse, {}, 1},
        {"fix: CMYK intent, RGB used", "[" + intent(objRef(cmyk)) + "]", true, rgbUse, {}, 1},
        {"fix: nothing needed keeps a duplicate", "[" + intent(objRef(rgb)) + intent(objRef(rgb)) + "]", true, QXPDFFixUpNS::UsageFlags(), {229}, 2},
        {"fix: duplicate withdrawn", "[" + intent(objRef(rgb)) + intent(objRef(rgb)) + "]", true, rgbUse, {}, 1},
    };
    for (const Case& c : cases) {
        testsupport::PdfBuilder pdf = base;
        if (!c.intents.empty()) pdf.catalog("OutputIntents", c.intents);
        const std::string bytes = pdfaBytes(pdf.bytes());
        auto w = QXPDFFixUpNS::createWorker(QXPDFFixUp::PDFA_2B);
        // A fix that has to make an intent takes the profile from these settings.
        w->rgbProfileUri = QXCommonNS::QXUri(icu::UnicodeString(kSRGB));
        w->cmykProfileUri = QXCommonNS::QXUri(icu::UnicodeString(kCMYK));
        w->fixMode = c.fixMode;
        auto doc = QXCommonNS::makeQX<QXPDFNS::QXPDF>();
        ASSERT_EQ(doc->beginMemory(bytes.data(), bytes.size()), 0);
        w->document = doc;
        w->usage = c.usage;
        auto catalog = doc->getCatalog();
        // The return value is 0 even in cases that add findings, so the verdict has to be read
        // from getErrors().
        EXPECT_EQ(w->checkOutputIntents(catalog.get()), 0);
        std::vector<int> got;
        for (const auto& e : w->getErrors()) got.push_back(e.code);
        EXPECT_EQ(got, c.expected) << c.what;
        auto array = catalog->getKey(QXPDFNS::QXPDFName("OutputIntents"));
        EXPECT_EQ(array ? array->getArraySize() : 0, c.intentsAfter) << c.what;
        // Picks the fix cases that ended with one intent and no finding. All three have RGB use,
        // which is why the profile must have three components, also where the document came with a
        // CMYK intent.
        if (c.fixMode && c.intentsAfter == 1 && c.expected.empty()) {
            auto made = array->getArrayItem(0);
            auto profile = made->getKey(QXPDFNS::QXPDFName("DestOutputProfile"));
            ASSERT_TRUE(profile && profile->isStream()) << c.what;
            EXPECT_EQ(profile->getKey(QXPDFNS::QXPDFName("N"))->getInteger(), 3) << c.what;
        }
        // Locals are destroyed in reverse order, so without this the worker, declared before doc,
        // would be the last to hold the document.
        w->document = nullptr;
    }
}

TEST(OutputIntents, FailedCreationLeavesNothingBehind) {
    testsupport::PdfBuilder pdf = cleanDocument();
    const std::string bytes = pdfaBytes(pdf.bytes());
    auto w = QXPDFFixUpNS::createWorker(QXPDFFixUp::PDFA_2B);
    auto doc = QXCommonNS::makeQX<QXPDFNS::QXPDF>();
    ASSERT_EQ(doc->beginMemory(bytes.data(), bytes.size()), 0);
    w->document = doc;
    auto catalog = doc->getCatalog();
    std::istringstream gray(fileBytes(kGray));
    // The gray profile has one component where three are asked for. The refusal must leave no
    // /OutputIntents key at all, not even an empty array.
    EXPECT_FALSE(w->createOutputIntent(catalog.get(), &gray, 3));
    EXPECT_FALSE(catalog->hasKey(QXPDFNS::QXPDFName("OutputIntents")));

    // A /DefaultCMYK from an unreadable profile leaves the colour-space dictionary as it was.
    auto dict = QXPDFNS::QXPDFObject::newDictionary();
    auto indirect = doc->makeIndirect(*dict);
    // 100 bytes are less than the 128 of an ICC header, so the profile cannot be opened.
    std::istringstream truncated(fileBytes(kCMYK).substr(0, 100));
    EXPECT_FALSE(w->addDefaultCMYK(indirect.get(), &truncated));
    // The same dictionary is used again for the good profile, so it must still be empty here.
    EXPECT_EQ(indirect->getDictionarySize(), 0);
    std::istringstream good(fileBytes(kCMYK));
    EXPECT_TRUE(w->addDefaultCMYK(indirect.get(), &good));
    auto cs = indirect->getKey(QXPDFNS::QXPDFName("DefaultCMYK"));
    // An ICC-based colour space is an array of a name and a profile stream. The size is checked
    // first because item 1 is read next.
    ASSERT_TRUE(cs && cs->getArraySize() == 2);
    EXPECT_EQ(cs->getArrayItem(1)->getKey(QXPDFNS::QXPDFName("N"))->getInteger(), 4);
    w->document = nullptr;
}

// ---- per-object checks ----

// A stream with the given dictionary under the catalog's /S.
void addStream(testsupport::PdfBuilder& pdf, std::string dict) {
    // dict is captured by value because the callback can run after this function has returned.
    pdf.onBuild([dict](QPDF& q) {
        QPDFObjectHandle s = QPDFObjectHandle::newStream(&q, "x");
        QPDFObjectHandle d = QPDFObjectHandle::parse(dict);
        // The keys are added one by one to the stream's own dictionary instead of replacing it.
        for (const auto& key : d.getKeys()) s.getDict().replaceKey(key, d.getKey(key));
        // Hanging the stream from the catalog keeps it in the file, since qpdf does not write
        // objects that nothing refers to.
        q.getRoot().replaceKey("/S", q.makeIndirectObject(s));
    });
}

TEST(Objects, StreamsAndLimits) {
    std::string big4095 = "<<", big4096 = "<<";
    // Both dictionaries grow in one loop and differ by the last key: K0 to K4094 make 4095
    // entries, and K4095 goes only into the larger one. The arrays below are built the same way
    // around 8192.
    for (int i = 0; i < 4096; ++i) {
        std::string entry = " /K" + std::to_string(i) + " 1";
        if (i < 4095) big4095 += entry;
        big4096 += entry;
    }
    big4095 += " >>";
    big4096 += " >>";
    std::string arr8191 = "[", arr8192 = "[";
    for (int i = 0; i < 8192; ++i) {
        if (i < 8191) arr8191 += " 0";
        arr8192 += " 0";
    }
    arr8191 += "]";
    arr8192 += "]";
    struct Case {
        const char* what;
        std::function<void(testsupport::PdfBuilder&)> add;
        std::vector<int> level1, level2;
    };
    // Each pair sits on both sides of a limit that holds at level 1 only: 4095 entries pass and
    // 4096 give 141, 8191 elements pass and 8192 give 142. The large array lies two arrays deep,
    // so the check has to descend to find it. LZW is found as the second filter of a chain too.
    const std::vector<Case> cases = {
        {"4095 entries", [&](auto& p) { p.catalog("Big", big4095); }, {0}, {0}},
        {"4096 entries", [&](auto& p) { p.catalog("Big", big4096); }, {141}, {0}},
        {"8191 elements", [&](auto& p) { p.catalog("Big", arr8191); }, {0}, {0}},
        {"8192 elements nested", [&](auto& p) { p.catalog("Big", "[[" + arr8192 + "]]"); }, {142}, {0}},
        {"external stream data", [](auto& p) { addStream(p, "<< /F (x.bin) /FDecodeParms << >> >>"); }, {224, 226}, {224, 226}},
        {"LZW after Flate", [](auto& p) { addStream(p, "<< /Filter [/FlateDecode /LZWDecode] >>"); }, {221}, {221}},
    };
    for (const Case& c : cases) {
        for (auto [level, expected] : {std::pair{QXPDFFixUp::PDFA_1B, c.level1}, {QXPDFFixUp::PDFA_2B, c.level2}}) {
            // Dividing the level by 100 gives the part the metadata must claim, 1 or 2 here.
            testsupport::PdfBuilder pdf = cleanDocument(level / 100, "B");
            c.add(pdf);
            // The filters written in the dictionary are what is tested, so the build should not
            // compress streams on its own.
            pdf.compress(false);
            EXPECT_EQ(validate(level, pdfaBytes(pdf.bytes())), expected) << c.what << " at " << level;
        }
    }
}

// ---- embedded files ----

TEST(EmbeddedFiles, PerLevel) {
    testsupport::PdfBuilder inner = cleanDocument(1, "B");
    const std::string pdfa1 = pdfaBytes(inner.bytes());
    // Built without cleanDocument(), and its page uses device RGB, so it serves as an ordinary PDF
    // that does not conform.
    testsupport::PdfBuilder plain;
    plain.addPage({.contents = {"0 0 1 rg 0 0 10 10 re f"}});
    const std::string notPdfa = pdfaBytes(plain.bytes());
    // validated lists the codes a validation finds; repaired says whether a fix of the same file
    // ends clean.
    struct Case {
        const char* what;
        Level level;
        testsupport::EmbeddedFile file;
        std::vector<int> validated;
        bool repaired;
    };
    // 803 covers two situations that a fix treats differently: an embedded PDF can itself be
    // repaired, plain text cannot. At level 3 any type of file may be embedded, and giving a MIME
    // type removes 806 from the findings.
    const std::vector<Case> cases = {
        {"level 1 forbids them", QXPDFFixUp::PDFA_1B, {.name = "a.pdf", .data = pdfa1}, {129}, false},
        {"PDF/A-1 inside level 2", QXPDFFixUp::PDFA_2B, {.name = "a.pdf", .data = pdfa1}, {0}, true},
        {"text inside level 2", QXPDFFixUp::PDFA_2B, {.name = "a.txt", .data = "hello"}, {803}, false},
        // A fix repairs the embedded PDF too (its device colour gets an output intent).
        {"plain PDF inside level 2", QXPDFFixUp::PDFA_2B, {.name = "b.pdf", .data = notPdfa}, {803}, true},
        {"level 3 without association", QXPDFFixUp::PDFA_3B, {.name = "a.txt", .data = "hello"}, {804, 805, 806}, true},
        {"level 3 with a type", QXPDFFixUp::PDFA_3B, {.name = "a.txt", .data = "hello", .mimeType = "text/plain"}, {804, 805}, true},
    };
    for (const Case& c : cases) {
        testsupport::PdfBuilder pdf = cleanDocument(c.level / 100, "B");
        pdf.embeddedFile(c.file);
        EXPECT_EQ(validate(c.level, pdfaBytes(pdf.bytes())), c.validated) << c.what;
        FixResult r = fix(c.level, pdfaBytes(pdf.bytes()));
        EXPECT_EQ(r.clean, c.repaired) << c.what;
        if (c.repaired) {
            // The output is validated afresh, so a clean result does not rest on the fix's own
            // word.
            EXPECT_EQ(validate(c.level, r.output), (std::vector<int>{0})) << c.what;
        }
    }
}

TEST(EmbeddedFiles, LevelThreeNamesAndAssociations) {
    testsupport::PdfBuilder pdf = cleanDocument(3, "B");
    pdf.embeddedFile({.name = "one", .data = "1"});
    pdf.onBuild([](QPDF& q) {
        // A file specification without /F and /UF.
        QPDFObjectHandle names = q.getRoot().getKey("/Names").getKey("/EmbeddedFiles").getKey("/Names");
        // The /Names array alternates name and value, so index 1 is the file specification of the
        // first entry.
        QPDFObjectHandle fileSpec = names.getArrayItem(1);
        // The handle refers to the object inside the document, so removing keys here changes the
        // file that gets written.
        fileSpec.removeKey("/F");
        fileSpec.removeKey("/UF");
    });
    // 800 and 801 come on top of the three codes that a level 3 file without association or type
    // gives in the test above.
    EXPECT_EQ(validate(QXPDFFixUp::PDFA_3B, pdfaBytes(pdf.bytes())), (std::vector<int>{800, 801, 804, 805, 806}));
    FixResult r = fix(QXPDFFixUp::PDFA_3B, pdfaBytes(pdf.bytes()));
    EXPECT_TRUE(r.clean);
    QPDF q;
    // QPDF reads from this buffer without copying it. r is declared before q and so outlives it.
    q.processMemoryFile("fixed", r.output.data(), r.output.size());
    QPDFObjectHandle af = q.getRoot().getKey("/AF");
    ASSERT_TRUE(af.isArray());
    ASSERT_EQ(af.getArrayNItems(), 1);
    // With both names gone the fix makes one up, and writes the same into /F and /UF; it does not
    // take over the "one" the file was embedded under.
    EXPECT_EQ(af.getArrayItem(0).getKey("/F").getUTF8Value(), "Docu_0");
    EXPECT_EQ(af.getArrayItem(0).getKey("/UF").getUTF8Value(), "Docu_0");
    EXPECT_EQ(af.getArrayItem(0).getKey("/AFRelationship").getName(), "/Unspecified");
}

} // namespace
