/*
 * Keeps a table of XMP schemas and tests whether a text has the form of a value type. The rows of
 * kRows are compact words; on the first lookup schemas() parses them into a map from namespace URI
 * to properties and types, which later lookups share and nothing changes again. findXmpSchema()
 * hands out pointers into that map, and xmpDefinedAtLevel1() narrows what it lists for level 1.
 * xmpTextHasType() judges text only: containers, structures and language alternatives are left to
 * its caller.
 */
#include "XmpSchemas.h"

#include <set>
#include <sstream>
#include <vector>

namespace QXPDFFixUpNS {

namespace {

// Each schema: namespace, prefix, then "Name:Type" words. Types: T text, I integer, R real,
// B boolean, D date, Q rational, L language alternative, S structure, A unchecked; a
// "Bag.", "Seq." or "Alt." before the type makes it an array of that type.
struct Row {
    const char16_t* ns;
    const char16_t* prefix;
    const char* properties;
};

// Adjacent literals are joined without a separator, so a line that is followed by another needs
// its closing space. Without the one after identifier:T, the reader would see the single word
// identifier:Tlanguage:Bag.T: identifier would still become Text, but language would vanish from
// the table and be judged unknown.
const Row kRows[] = {
    {u"http://purl.org/dc/elements/1.1/", u"dc",
     "contributor:Bag.T coverage:T creator:Seq.T date:Seq.D description:L format:T identifier:T "
     "language:Bag.T publisher:Bag.T relation:Bag.T rights:L source:T subject:Bag.T title:L type:Bag.T"},
    {u"http://ns.adobe.com/xap/1.0/", u"xmp",
     "Advisory:Bag.T BaseURL:T CreateDate:D CreatorTool:T Identifier:Bag.T Label:T MetadataDate:D "
     "ModifyDate:D Nickname:T Rating:R Thumbnails:Alt.S"},
    {u"http://ns.adobe.com/xap/1.0/rights/", u"xmpRights",
     "Certificate:T Marked:B Owner:Bag.T UsageTerms:L WebStatement:T"},
    {u"http://ns.adobe.com/xap/1.0/mm/", u"xmpMM",
     "DerivedFrom:S DocumentID:T History:Seq.S InstanceID:T LastURL:T ManagedFrom:S "
     "Manager:T ManageTo:T ManageUI:T ManagerVariant:T "
     "RenditionClass:T RenditionOf:S RenditionParams:T SaveID:I VersionID:T Versions:Seq.S"},
    {u"http://ns.adobe.com/xap/1.0/bj/", u"xmpBJ", "JobRef:Bag.S"},
    {u"http://ns.adobe.com/xap/1.0/t/pg/", u"xmpTPg",
     "MaxPageSize:S NPages:I Fonts:Bag.S Colorants:Seq.S PlateNames:Seq.T"},
    {u"http://ns.adobe.com/xmp/1.0/DynamicMedia/", u"xmpDM",
     "absPeakAudioFilePath:T album:T altTapeName:T altTimecode:S artist:T audioModDate:D "
     "audioSampleRate:I audioSampleType:T audioChannelType:T audioCompressor:T beatSpliceParams:S "
     "composer:T contributedMedia:Bag.S copyright:T duration:S engineer:T fileDataRate:Q genre:T "
     "instrument:T introTime:S key:T logComment:T loop:B numberOfBeats:R markers:Seq.S metadataModDate:D "
     "outCue:S projectRef:S pullDown:T relativePeakAudioFilePath:T relativeTimestamp:S releaseDate:D "
     "resampleParams:S scaleType:T scene:T shotDate:D shotLocation:T shotName:T speakerPlacement:T "
     "startTimecode:S stretchMode:T tapeName:T tempo:R timeScaleParams:S timeSignature:T trackNumber:I "
     "videoAlphaMode:T videoAlphaPremultipleColor:S videoAlphaUnityIsTransparent:B videoColorSpace:T "
     "videoCompressor:T videoFieldOrder:T videoFrameRate:T videoFrameSize:S videoModDate:D "
     "videoPixelAspectRatio:Q videoPixelDepth:T"},
    {u"http://ns.adobe.com/pdf/1.3/", u"pdf", "Keywords:T PDFVersion:T Producer:T Trapped:B"},
    {u"http://ns.adobe.com/photoshop/1.0/", u"photoshop",
     "AuthorsPosition:T CaptionWriter:T Category:T City:T ColorMode:I Country:T Credit:T DateCreated:D "
     "Headline:T History:T ICCProfile:T Instructions:T Source:T State:T SupplementalCategories:Bag.T "
     "TransmissionReference:T Urgency:I"},
    {u"http://ns.adobe.com/camera-raw-settings/1.0/", u"crs",
     "AutoBrightness:B AutoContrast:B AutoExposure:B AutoShadows:B BlueHue:I BlueSaturation:I "
     "Brightness:I CameraProfile:T ChromaticAberrationB:I ChromaticAberrationR:I ColorNoiseReduction:I "
     "Contrast:I CropTop:R CropLeft:R CropBottom:R CropRight:R CropAngle:R CropWidth:R CropHeight:R "
     "CropUnits:I Exposure:R GreenHue:I GreenSaturation:I HasCrop:B HasSettings:B LuminanceSmoothing:I "
     "RawFileName:T RedHue:I RedSaturation:I Saturation:I Shadows:I ShadowTint:I Sharpness:I "
     "Temperature:I Tint:I ToneCurve:Seq.T ToneCurveName:T Version:T VignetteAmount:I VignetteMidpoint:I "
     "WhiteBalance:T"},
    {u"http://ns.adobe.com/tiff/1.0/", u"tiff",
     "ImageWidth:I ImageLength:I BitsPerSample:Seq.I Compression:I PhotometricInterpretation:I "
     "Orientation:I SamplesPerPixel:I PlanarConfiguration:I YCbCrSubSampling:Seq.I YCbCrPositioning:I "
     "XResolution:Q YResolution:Q ResolutionUnit:I TransferFunction:Seq.I WhitePoint:Seq.Q "
     "PrimaryChromaticities:Seq.Q YCbCrCoefficients:Seq.Q ReferenceBlackWhite:Seq.Q DateTime:D "
     "ImageDescription:L Make:T Model:T Software:T Artist:T Copyright:L"},
    {u"http://ns.adobe.com/exif/1.0/", u"exif",
     "ExifVersion:T FlashpixVersion:T ColorSpace:I ComponentsConfiguration:Seq.I "
     "CompressedBitsPerPixel:Q PixelXDimension:I PixelYDimension:I UserComment:L RelatedSoundFile:T "
     "DateTimeOriginal:D DateTimeDigitized:D ExposureTime:Q FNumber:Q ExposureProgram:I "
     "SpectralSensitivity:T ISOSpeedRatings:Seq.I OECF:S ShutterSpeedValue:Q ApertureValue:Q "
     "BrightnessValue:Q ExposureBiasValue:Q MaxApertureValue:Q SubjectDistance:Q MeteringMode:I "
     "LightSource:I Flash:S FocalLength:Q SubjectArea:Seq.I FlashEnergy:Q SpatialFrequencyResponse:S "
     "FocalPlaneXResolution:Q FocalPlaneYResolution:Q FocalPlaneResolutionUnit:I SubjectLocation:Seq.I "
     "ExposureIndex:Q SensingMethod:I FileSource:I SceneType:I CFAPattern:S CustomRendered:I "
     "ExposureMode:I WhiteBalance:I DigitalZoomRatio:Q FocalLengthIn35mmFilm:I SceneCaptureType:I "
     "GainControl:I Contrast:I Saturation:I Sharpness:I DeviceSettingDescription:S "
     "SubjectDistanceRange:I ImageUniqueID:T GPSVersionID:T GPSLatitude:T GPSLongitude:T "
     "GPSAltitudeRef:I GPSAltitude:Q GPSTimeStamp:D GPSSatellites:T GPSStatus:T GPSMeasureMode:T "
     "GPSDOP:Q GPSSpeedRef:T GPSSpeed:Q GPSTrackRef:T GPSTrack:Q GPSImgDirectionRef:T "
     "GPSImgDirection:Q GPSMapDatum:T GPSDestLatitude:T GPSDestLongitude:T GPSDestBearingRef:T "
     "GPSDestBearing:Q GPSDestDistanceRef:T GPSDestDistance:Q GPSProcessingMethod:T "
     "GPSAreaInformation:T GPSDifferential:I"},
    {u"http://ns.adobe.com/exif/1.0/aux/", u"aux", "Lens:T SerialNumber:T"},
    // Field namespaces of the structure types.
    {u"http://ns.adobe.com/xap/1.0/sType/ResourceRef#", u"stRef",
     "documentID:T filePath:T fromPart:T instanceID:T lastModifyDate:D manager:T managerVariant:T "
     "manageTo:T manageUI:T maskMarkers:T partMapping:T renditionClass:T renditionParams:T toPart:T "
     "versionID:T alternatePaths:Seq.T"},
    {u"http://ns.adobe.com/xap/1.0/sType/ResourceEvent#", u"stEvt",
     "action:T changed:T instanceID:T parameters:T softwareAgent:T when:D"},
    {u"http://ns.adobe.com/xap/1.0/sType/Version#", u"stVer",
     "comments:T event:S modifyDate:D modifier:T version:T"},
    {u"http://ns.adobe.com/xap/1.0/sType/Job#", u"stJob", "id:T name:T url:T"},
    {u"http://ns.adobe.com/xap/1.0/sType/Dimensions#", u"stDim", "h:R w:R unit:T"},
    {u"http://ns.adobe.com/xap/1.0/sType/Font#", u"stFnt",
     "childFontFiles:Seq.T composite:B fontFace:T fontFamily:T fontFileName:T fontName:T fontType:T "
     "versionString:T"},
    {u"http://ns.adobe.com/xap/1.0/g/", u"xmpG",
     "A:I B:I L:R black:R cyan:R magenta:R yellow:R blue:I green:I red:I mode:T swatchName:T type:T"},
    {u"http://ns.adobe.com/xap/1.0/g/img/", u"xmpGImg", "format:T height:I width:I image:T"},
    {u"http://ns.adobe.com/xmp/Identifier/qual/1.0/", u"xmpidq", "Scheme:T"},
    // PDF/A identification and extension schemas.
    {u"http://www.aiim.org/pdfa/ns/id/", u"pdfaid", "part:I conformance:T amd:T corr:T"},
    {u"http://www.aiim.org/pdfa/ns/extension/", u"pdfaExtension", "schemas:Bag.S"},
    {u"http://www.aiim.org/pdfa/ns/schema#", u"pdfaSchema",
     "schema:T namespaceURI:T prefix:T property:Seq.S valueType:Seq.S"},
    {u"http://www.aiim.org/pdfa/ns/property#", u"pdfaProperty", "name:T valueType:T category:T description:T"},
    {u"http://www.aiim.org/pdfa/ns/type#", u"pdfaType",
     "type:T namespaceURI:T prefix:T description:T field:Seq.S"},
    {u"http://www.aiim.org/pdfa/ns/field#", u"pdfaField", "name:T valueType:T description:T"},
};

// Turns "Seq.D" into container Seq and item Date: the prefix sets the container, its four
// characters are cut off and the first remaining letter picks the item type. Without a prefix the
// container keeps its default, which has to be None for the test before substr() to work.
XmpValueType parseType(const std::string& word) {
    XmpValueType t;
    std::string rest = word;
    if (rest.rfind("Bag.", 0) == 0) t.container = XmpContainer::Bag;
    if (rest.rfind("Seq.", 0) == 0) t.container = XmpContainer::Seq;
    if (rest.rfind("Alt.", 0) == 0) t.container = XmpContainer::Alt;
    if (t.container != XmpContainer::None) rest = rest.substr(4);
    // An empty type counts as 'A', which, like an unlisted letter, ends in the default case as
    // Any, an item type that itemFits() accepts without looking.
    switch (rest.empty() ? 'A' : rest[0]) {
    case 'T': t.item = XmpType::Text; break;
    case 'I': t.item = XmpType::Integer; break;
    case 'R': t.item = XmpType::Real; break;
    case 'B': t.item = XmpType::Boolean; break;
    case 'D': t.item = XmpType::Date; break;
    case 'Q': t.item = XmpType::Rational; break;
    case 'L': t.item = XmpType::LangAlt; break;
    case 'S': t.item = XmpType::Struct; break;
    default: t.item = XmpType::Any; break;
    }
    return t;
}

const std::map<icu::UnicodeString, XmpSchema>& schemas() {
    // A local static is initialised once, on the first call, even with several threads, and is
    // constant after that. The pointers that findXmpSchema() returns depend on this.
    static const std::map<icu::UnicodeString, XmpSchema> table = [] {
        std::map<icu::UnicodeString, XmpSchema> out;
        for (const Row& row : kRows) {
            // operator[] creates the schema at its first row; a second row with the same URI would
            // add to its properties and replace its prefix.
            XmpSchema& s = out[icu::UnicodeString(row.ns)];
            s.prefix = row.prefix;
            std::istringstream words(row.properties);
            std::string word;
            while (words >> word) {
                size_t colon = word.find(':');
                s.properties[icu::UnicodeString::fromUTF8(word.substr(0, colon))] = parseType(word.substr(colon + 1));
            }
        }
        return out;
    }();
    return table;
}

// Advances p past the digits it accepts, so a chain of calls reads a text from left to right. It
// does not look beyond the n digits; the caller's next test rejects a surplus one, as in 12345,
// where isDate() expects '-' in place of the 5.
bool digitsAt(const std::string& s, size_t& p, size_t n) {
    for (size_t i = 0; i < n; ++i, ++p)
        if (p >= s.size() || s[p] < '0' || s[p] > '9') return false;
    return true;
}

// Accepts a date at rising precision: YYYY, YYYY-MM, YYYY-MM-DD and YYYY-MM-DDThh:mm, the last
// with optional seconds, fraction and zone. It checks digits and separators, not whether a month
// or an hour is in range.
bool isDate(const std::string& s) {
    size_t p = 0;
    if (!digitsAt(s, p, 4)) return false;
    if (p == s.size()) return true;
    if (s[p++] != '-' || !digitsAt(s, p, 2)) return false;
    if (p == s.size()) return true;
    if (s[p++] != '-' || !digitsAt(s, p, 2)) return false;
    if (p == s.size()) return true;
    // Hours and minutes come as a pair: a text that stops after T10 fails because it ends where
    // the colon is due.
    if (s[p++] != 'T' || !digitsAt(s, p, 2) || p >= s.size() || s[p++] != ':' || !digitsAt(s, p, 2)) return false;
    if (p < s.size() && s[p] == ':') {
        ++p;
        if (!digitsAt(s, p, 2)) return false;
        if (p < s.size() && s[p] == '.') {
            ++p;
            size_t start = p;
            while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
            // A point needs at least one digit after it, so a time ending in "10:15:30." is
            // refused.
            if (p == start) return false;
        }
    }
    if (p == s.size()) return true;
    if (s[p] == 'Z') return p + 1 == s.size();
    if (s[p] != '+' && s[p] != '-') return false;
    ++p;
    // The zone is a sign, two digits, a colon, two digits and then the end, so +02:00 passes and
    // +0200 does not. The bounds test must come before s[p++].
    return digitsAt(s, p, 2) && p < s.size() && s[p++] == ':' && digitsAt(s, p, 2) && p == s.size();
}

bool isInteger(const std::string& s) {
    size_t p = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    // Catches the empty text and a lone sign, which the loop would otherwise let through without
    // seeing a digit.
    if (p >= s.size()) return false;
    for (; p < s.size(); ++p)
        if (s[p] < '0' || s[p] > '9') return false;
    return true;
}

// Takes an optional sign, digits and at most one point, so .5, 5. and -3 pass. A lone point or
// sign fails for want of a digit, and 1e3 fails at the letter.
bool isReal(const std::string& s) {
    size_t p = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    bool digits = false, dot = false;
    for (; p < s.size(); ++p) {
        if (s[p] >= '0' && s[p] <= '9')
            digits = true;
        else if (s[p] == '.' && !dot)
            dot = true;
        else
            return false;
    }
    return digits;
}

} // namespace

// Answers true for whatever it does not list, unknown namespaces included. It therefore has
// meaning only for a property already found through findXmpSchema(), which is how judge() in
// XmpPropertyCheck.cpp uses it.
bool xmpDefinedAtLevel1(const icu::UnicodeString& namespaceURI, const icu::UnicodeString& property) {
    // Schemas and properties that came with the 2005 edition of the XMP Specification.
    static const std::set<icu::UnicodeString> laterSchemas = {
        u"http://ns.adobe.com/camera-raw-settings/1.0/", u"http://ns.adobe.com/xmp/1.0/DynamicMedia/",
        u"http://ns.adobe.com/exif/1.0/aux/"};
    if (laterSchemas.count(namespaceURI)) return false;
    if (namespaceURI == u"http://ns.adobe.com/xap/1.0/") return property != u"Label";
    if (namespaceURI == u"http://ns.adobe.com/photoshop/1.0/")
        return property != u"History" && property != u"ColorMode" && property != u"ICCProfile";
    if (namespaceURI == u"http://www.aiim.org/pdfa/ns/id/") return property != u"corr";
    return true;
}

// Null means that the namespace is not in the table. Any other result points into the static
// table, so callers may hold on to its entries, as judge() does with the value type.
const XmpSchema* findXmpSchema(const icu::UnicodeString& namespaceURI) {
    auto it = schemas().find(namespaceURI);
    return it == schemas().end() ? nullptr : &it->second;
}

bool xmpTextHasType(const icu::UnicodeString& text, XmpType type) {
    std::string s;
    // trim() changes the string it is called on, hence the copy. White space around a value does
    // not count against it.
    icu::UnicodeString(text).trim().toUTF8String(s);
    switch (type) {
    case XmpType::Integer: return isInteger(s);
    case XmpType::Real: return isReal(s);
    // Case counts: "True" passes, "true" does not.
    case XmpType::Boolean: return s == "True" || s == "False";
    case XmpType::Date: return isDate(s);
    case XmpType::Rational: {
        // The split is at the first slash: 72/1 gives 72 and 1 and passes, 1/2/3 fails because 2/3
        // is not an integer, and 72 alone fails for lack of a slash.
        size_t slash = s.find('/');
        return slash != std::string::npos && isInteger(s.substr(0, slash)) && isInteger(s.substr(slash + 1));
    }
    // Text and Any take any text. Struct and LangAlt would end here too, so itemFits() and
    // attributeFits() deal with those two before calling.
    default: return true;
    }
}

} // namespace QXPDFFixUpNS
