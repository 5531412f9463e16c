/*
 * Builds colour spaces from PDF descriptions and converts component values to packed RGB or
 * QXColor. A name or array enters the factory, which calls itself for base and alternate spaces;
 * family, component count, base and Impl data then steer the conversions, which hand values down
 * the chain of bases. Plain device spaces are shared objects, so a space that is to receive a
 * resource name must be a fresh one. A QXPDFColor pairs a space with its components and fills its
 * QXColor part from them once, on construction.
 */
#include "qxpdf/QXPDFColor.h"

#include <algorithm>
#include <cmath>

#include "PdfUtil.h"
#include "QXPDFFunction.h"

namespace QXPDFNS {

using QXCommonNS::QXColor;
using QXCommonNS::QXPtr;
using E = QXPDFNameEnum;

// Data used by a few families; the others keep the defaults. For Indexed, lookup must hold (hival
// + 1) times the base's component count in bytes, since toRGB indexes it without a bounds check.
struct QXPDFColorSpace::Impl {
    // Indexed
    int hival = 0;
    std::vector<uint8_t> lookup;
    // Separation, DeviceN
    std::unique_ptr<QXPDFFunction> tint;
    // Set for a Separation whose colorant name is None; toRGB then answers white before looking at
    // the tint.
    bool separationNone = false;
    // Lab
    float white[3] = {0.9505f, 1.0f, 1.089f};
    // Order is a min, a max, b min, b max. An Indexed space over this Lab space also uses these
    // limits to scale its table bytes.
    float range[4] = {-100.0f, 100.0f, -100.0f, 100.0f};
};

// Builds colour spaces from their descriptions.
class QXPDFColorSpaceFactory {
public:
    // Each named entry and each nested base adds one to depth, so a description that refers back
    // to itself ends in null instead of endless recursion. Depths 0 to 8 are handled, 9 is
    // refused.
    static constexpr int kMaxDepth = 8;
    // The local array in toRGB's Indexed case has this same size, as a DeviceN space may be the
    // base there. Raise both together.
    static constexpr int kMaxDeviceNComponents = 32;

    // `fresh`: a device space is made anew instead of the shared one (it will be given a name).
    static QXPtr<QXPDFColorSpace> make(QPDFObjectHandle desc, QPDFObjectHandle colorSpaces,
                                       const std::shared_ptr<QXPDFDocData>& doc, int depth, bool fresh = false) {
        if (depth > kMaxDepth) return nullptr;
        // A QPDF exception counts as an unusable description. Nested calls catch their own, so a
        // bad alternate does not discard the outer space, which can still substitute a device
        // space.
        try {
            if (desc.isName()) return fromName(util::name(desc), colorSpaces, doc, depth, fresh);
            if (util::isArray(desc)) return fromArray(desc, colorSpaces, doc, depth);
            if (util::isStream(desc)) return nullptr;
        } catch (std::exception&) {
        }
        return nullptr;
    }

    // Makes a new object on each call, so the factory may go on filling in its base, param and
    // Impl. The shared spaces are created through this too.
    static QXPtr<QXPDFColorSpace> device(E family, int n) {
        QXPtr<QXPDFColorSpace> cs(new QXPDFColorSpace());
        cs->m_family = QXPDFName(family);
        cs->m_components = n;
        return cs;
    }

private:
    static QXPtr<QXPDFColorSpace> fromName(const std::string& name, QPDFObjectHandle colorSpaces,
                                           const std::shared_ptr<QXPDFDocData>& doc, int depth, bool fresh) {
        // Device names and their short forms are decided before the resources are searched, so an
        // entry with such a name in colorSpaces is not consulted.
        switch (QXPDFName::lookup(name)) {
        case E::DeviceGray:
        case E::G: return fresh ? device(E::DeviceGray, 1) : QXPDFColorSpace::device(E::DeviceGray);
        case E::DeviceRGB:
        case E::RGB: return fresh ? device(E::DeviceRGB, 3) : QXPDFColorSpace::device(E::DeviceRGB);
        case E::DeviceCMYK:
        case E::CMYK: return fresh ? device(E::DeviceCMYK, 4) : QXPDFColorSpace::device(E::DeviceCMYK);
        case E::Pattern: return fresh ? device(E::Pattern, 1) : QXPDFColorSpace::device(E::Pattern);
        default: break;
        }
        QPDFObjectHandle entry = util::get(colorSpaces, name);
        if (entry.isNull()) return nullptr;
        // Asks for a fresh space because the name and param are written to it below. On a shared
        // DeviceRGB, that name would show up for every other user of the space.
        auto cs = make(entry, colorSpaces, doc, depth + 1, true);
        if (cs) {
            cs->m_resourceName = QXPDFName(name);
            // An array description has already set its own param in fromArray. This covers an
            // entry that is a bare name, such as CS0 standing for DeviceRGB; through a chain of
            // names the innermost entry is kept.
            if (!cs->m_param) cs->m_param = QXPtr<QXPDFColorSpaceParam>(new QXPDFColorSpaceParam(doc, entry));
        }
        return cs;
    }

    static QXPtr<QXPDFColorSpace> fromArray(QPDFObjectHandle desc, QPDFObjectHandle colorSpaces,
                                            const std::shared_ptr<QXPDFDocData>& doc, int depth) {
        const int n = util::arraySize(desc);
        if (n < 1) return nullptr;
        std::string familyText = util::name(util::at(desc, 0));
        E family = QXPDFName::lookup(familyText);
        QXPtr<QXPDFColorSpace> cs;
        switch (family) {
        case E::DeviceGray:
        case E::G: cs = device(E::DeviceGray, 1); break;
        case E::DeviceRGB:
        case E::RGB: cs = device(E::DeviceRGB, 3); break;
        case E::DeviceCMYK:
        case E::CMYK: cs = device(E::DeviceCMYK, 4); break;
        case E::CalGray: cs = device(E::CalGray, 1); break;
        case E::CalRGB: cs = device(E::CalRGB, 3); break;
        case E::Lab: {
            cs = device(E::Lab, 3);
            QPDFObjectHandle dict = util::at(desc, 1);
            QPDFObjectHandle wp = util::get(dict, "WhitePoint");
            // A WhitePoint that does not have exactly three entries leaves the default white in
            // place; Range below is treated the same way with four.
            if (util::arraySize(wp) == 3)
                for (int i = 0; i < 3; ++i) cs->m_impl->white[i] = float(util::number(util::at(wp, i), cs->m_impl->white[i]));
            QPDFObjectHandle range = util::get(dict, "Range");
            if (util::arraySize(range) == 4)
                for (int i = 0; i < 4; ++i) cs->m_impl->range[i] = float(util::number(util::at(range, i), cs->m_impl->range[i]));
            break;
        }
        case E::ICCBased: {
            QPDFObjectHandle stream = util::at(desc, 1);
            int comps = int(util::integer(util::get(stream, "N"), 0));
            QPDFObjectHandle alt = util::get(stream, "Alternate");
            QXPtr<QXPDFColorSpace> base = alt.isNull() ? nullptr : make(alt, colorSpaces, doc, depth + 1);
            // The profile itself is not read; colours go through the base. An N other than 1, 3 or
            // 4 is replaced by the alternate's count, or by 3 without one: N = 2 with a DeviceCMYK
            // alternate gives 4.
            if (comps != 1 && comps != 3 && comps != 4) comps = base ? base->m_components : 3;
            // The base must take as many components as this space passes on. With N = 4 and a
            // DeviceRGB alternate, the alternate is dropped for DeviceCMYK.
            if (!base || base->m_components != comps)
                base = QXPDFColorSpace::device(comps == 1 ? E::DeviceGray : comps == 4 ? E::DeviceCMYK
                                                                                       : E::DeviceRGB);
            cs = device(E::ICCBased, comps);
            cs->m_base = base;
            break;
        }
        case E::Indexed:
        case E::I: {
            if (n < 4) return nullptr;
            QXPtr<QXPDFColorSpace> base = make(util::at(desc, 1), colorSpaces, doc, depth + 1);
            // PDF does not allow Indexed or Pattern as the base of an Indexed space.
            if (!base || base->m_family == E::Indexed || base->m_family == E::Pattern) return nullptr;
            int hival = int(util::integer(util::at(desc, 2), -1));
            if (hival < 0) return nullptr;
            // PDF limits hival to 255. With at most 32 base components the table stays within 256
            // * 32 = 8192 bytes.
            hival = std::min(hival, 255);
            cs = device(E::Indexed, 1);
            cs->m_base = base;
            cs->m_impl->hival = hival;
            QPDFObjectHandle lookup = util::at(desc, 3);
            std::string bytes;
            if (util::isStream(lookup)) util::streamData(lookup, bytes, 1 << 16);
            else bytes = util::stringBytes(lookup);
            // With hival 3 over DeviceRGB this is 4 * 3 = 12 bytes. The resize also cuts a longer
            // table, so the size matches what toRGB computes from index and component count.
            size_t need = size_t(hival + 1) * size_t(base->m_components);
            bytes.resize(need, '\0'); // a short table reads as zeros
            cs->m_impl->lookup.assign(bytes.begin(), bytes.end());
            break;
        }
        case E::Pattern: {
            cs = device(E::Pattern, 1);
            // An uncoloured tiling pattern is given its colour in an underlying space, so the
            // component count becomes that of the base. Without a usable base the space stays a
            // plain Pattern.
            if (n >= 2) {
                cs->m_base = make(util::at(desc, 1), colorSpaces, doc, depth + 1);
                if (cs->m_base) cs->m_components = cs->m_base->m_components;
            }
            break;
        }
        case E::Separation: {
            if (n < 4) return nullptr;
            cs = device(E::Separation, 1);
            cs->m_base = make(util::at(desc, 2), colorSpaces, doc, depth + 1);
            // The tint may end up null; toRGB checks it and shows the tint as gray in that case.
            cs->m_impl->tint = QXPDFFunction::create(util::at(desc, 3));
            cs->m_impl->separationNone = util::isName(util::at(desc, 1), "None");
            if (!cs->m_base) cs->m_base = QXPDFColorSpace::device(E::DeviceGray);
            break;
        }
        case E::DeviceN: {
            if (n < 4) return nullptr;
            int comps = util::arraySize(util::at(desc, 1));
            // The upper bound also protects Indexed spaces built on this one, whose base colour is
            // gathered in a fixed array.
            if (comps < 1 || comps > kMaxDeviceNComponents) return nullptr;
            cs = device(E::DeviceN, comps);
            cs->m_base = make(util::at(desc, 2), colorSpaces, doc, depth + 1);
            cs->m_impl->tint = QXPDFFunction::create(util::at(desc, 3));
            if (!cs->m_base) cs->m_base = QXPDFColorSpace::device(E::DeviceGray);
            break;
        }
        default:
            return nullptr;
        }
        // Keeps the whole array as the description, so that a space reached through a resource
        // name does not get another param in fromName.
        cs->m_param = QXPtr<QXPDFColorSpaceParam>(new QXPDFColorSpaceParam(doc, desc));
        return cs;
    }
};

QXPDFColorSpace::QXPDFColorSpace() : m_impl(std::make_unique<Impl>()) {}
QXPDFColorSpace::~QXPDFColorSpace() = default;

// The four objects are made on the first call and handed to all callers, so they must not be
// modified. They are built by the factory's device(), because calling this function from its own
// static initialisers would re-enter them. A family not listed gives gray.
QXPtr<QXPDFColorSpace> QXPDFColorSpace::device(QXPDFNameEnum family) {
    static const QXPtr<QXPDFColorSpace> gray = QXPDFColorSpaceFactory::device(E::DeviceGray, 1);
    static const QXPtr<QXPDFColorSpace> rgb = QXPDFColorSpaceFactory::device(E::DeviceRGB, 3);
    static const QXPtr<QXPDFColorSpace> cmyk = QXPDFColorSpaceFactory::device(E::DeviceCMYK, 4);
    static const QXPtr<QXPDFColorSpace> pattern = QXPDFColorSpaceFactory::device(E::Pattern, 1);
    switch (family) {
    case E::DeviceRGB: return rgb;
    case E::DeviceCMYK: return cmyk;
    case E::Pattern: return pattern;
    default: return gray;
    }
}

// Does not return null: a description that cannot be used yields the shared DeviceGray. Without
// colorSpaces a null object is passed on, so just device names and arrays can succeed.
QXPtr<QXPDFColorSpace> QXPDFColorSpace::create(const QXPDFObject& description, const QXPDFObject* colorSpaces) {
    auto cs = QXPDFColorSpaceFactory::make(description.getHandle(),
                                           colorSpaces ? qpdfHandle(colorSpaces->getHandle()) : QPDFObjectHandle::newNull(),
                                           description.getDocData(), 0);
    return cs ? cs : device(E::DeviceGray);
}

QXPDFName QXPDFColorSpace::getBaseFamily() const { return m_base ? m_base->getFamily() : QXPDFName(); }

// Gives the components a colour has right after its space is selected. CMYK black needs K = 1,
// Separation and DeviceN start at full tint, and Pattern has no numeric value. ICCBased falls to
// the zeros of the default case, even with four components.
std::vector<float> QXPDFColorSpace::getInitialComponents() const {
    switch (m_family.getEnum()) {
    case E::DeviceCMYK: return {0, 0, 0, 1};
    case E::Separation:
    case E::DeviceN: return std::vector<float>(size_t(m_components), 1.0f);
    case E::Pattern: return {};
    case E::Lab: {
        // 0 clipped into the ranges of a and b.
        auto clip0 = [](float lo, float hi) { return lo > 0 ? lo : (hi < 0 ? hi : 0.0f); };
        // A range of 10 to 50 starts at 10, one of -50 to -10 at -10, and one that contains zero
        // at 0.
        return {0.0f, clip0(m_impl->range[0], m_impl->range[1]), clip0(m_impl->range[2], m_impl->range[3])};
    }
    default: return std::vector<float>(size_t(std::max(m_components, 1)), 0.0f);
    }
}

namespace {

// NaN and both infinities become 0, so positive infinity does not end up as 1. std::clamp would
// let NaN through to the rounding in packRGB.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
// Result is 0xRRGGBB, with halves rounded up: 0.5 * 255 = 127.5 gives 128, or 0x80.
uint32_t packRGB(float r, float g, float b) {
    auto byte = [](float v) { return uint32_t(std::lround(unit(v) * 255.0f)); };
    return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

uint32_t labToRGB(float L, float a, float b, const float* white) {
    // CIE L*a*b* to XYZ (relative to the white point), then to linear sRGB (D65 matrix, no
    // chromatic adaptation: close enough for text and rule colours).
    auto finv = [](float t) { return t > 6.0f / 29.0f ? t * t * t : 3.0f * 36.0f / 841.0f * (t - 4.0f / 29.0f); };
    // For L = 50, a = b = 0 and the default white, fy is 66 / 116 = 0.569 and its cube 0.184. All
    // three linear channels come out near 0.184, gamma lifts them to 0.466, and the result is
    // 0x777777.
    float fy = (L + 16.0f) / 116.0f;
    float X = white[0] * finv(fy + a / 500.0f);
    float Y = white[1] * finv(fy);
    float Z = white[2] * finv(fy - b / 200.0f);
    float r = 3.2406f * X - 1.5372f * Y - 0.4986f * Z;
    float g = -0.9689f * X + 1.8758f * Y + 0.0415f * Z;
    float bl = 0.0557f * X - 0.2040f * Y + 1.0570f * Z;
    auto gamma = [](float c) {
        c = unit(c);
        return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    };
    return packRGB(gamma(r), gamma(g), gamma(bl));
}

} // namespace

// Walks down m_base until a family can be computed directly. Components missing from c read as 0
// through comp, so a short list is accepted by the device families.
uint32_t QXPDFColorSpace::toRGB(const float* c, int count) const {
    auto comp = [&](int i) { return i < count && c ? c[i] : 0.0f; };
    switch (m_family.getEnum()) {
    case E::DeviceGray:
    case E::CalGray: return packRGB(comp(0), comp(0), comp(0));
    case E::DeviceRGB:
    case E::CalRGB: return packRGB(comp(0), comp(1), comp(2));
    case E::DeviceCMYK: {
        // Plain conversion without a profile. For C = 0.2, M = Y = 0 and K = 0.5, red is 0.8 * 0.5
        // = 0.4 and the others 0.5, which packs to 0x668080.
        float k = unit(comp(3));
        return packRGB((1 - unit(comp(0))) * (1 - k), (1 - unit(comp(1))) * (1 - k), (1 - unit(comp(2))) * (1 - k));
    }
    case E::Lab: return labToRGB(comp(0), comp(1), comp(2), m_impl->white);
    case E::ICCBased: return m_base ? m_base->toRGB(c, count) : packRGB(comp(0), comp(1), comp(2));
    case E::Indexed: {
        if (!m_base) return 0;
        // Rounds to the nearest entry and clamps to 0..hival, which keeps the table access below
        // in bounds: 2.6 picks entry 3, and -1 picks entry 0.
        int index = std::clamp(int(std::lround(std::isfinite(comp(0)) ? comp(0) : 0.0f)), 0, m_impl->hival);
        int n = m_base->m_components;
        float base[32];
        for (int i = 0; i < n && i < 32; ++i) {
            float v = m_impl->lookup[size_t(index) * size_t(n) + size_t(i)] / 255.0f;
            // The other bases take the byte as 0..1. For a Lab base, i = 1 uses range[0] and
            // range[1], i = 2 the next pair; with -100 to 100, byte 0 gives -100 and byte 255
            // gives 100.
            if (m_base->m_family == E::Lab) {
                // Lab tables hold L in 0..100 and a, b in their ranges.
                if (i == 0) v *= 100.0f;
                else v = m_base->m_impl->range[2 * (i - 1)] + v * (m_base->m_impl->range[2 * (i - 1) + 1] - m_base->m_impl->range[2 * (i - 1)]);
            }
            base[i] = v;
        }
        return m_base->toRGB(base, std::min(n, 32));
    }
    case E::Separation:
    case E::DeviceN: {
        // PDF has the None colorant paint nothing. A packed RGB value cannot express that, so
        // white stands for it.
        if (m_impl->separationNone) return 0xFFFFFF;
        if (m_impl->tint && m_base) {
            // Surplus components are cut off, and a negative count gives an empty input instead of
            // an invalid iterator range.
            std::vector<float> in(c, c + std::max(0, std::min(count, m_components)));
            std::vector<float> out;
            m_impl->tint->evaluate(in, out);
            return m_base->toRGB(out.data(), int(out.size()));
        }
        // No usable tint transform: show the tint as gray.
        float t = 0.0f;
        // The strongest colorant decides: tints 0.25 and 0.75 give t = 0.75 and a gray of 0.25,
        // packed as 0x404040.
        for (int i = 0; i < count && i < m_components; ++i) t = std::max(t, unit(c[i]));
        return packRGB(1 - t, 1 - t, 1 - t);
    }
    // The components of an uncoloured pattern belong to the underlying space. Without one there is
    // no colour to compute and black is returned.
    case E::Pattern: return m_base ? m_base->toRGB(c, count) : 0;
    default: return 0;
    }
}

// Keeps gray, CMYK and Separation as their own QXColor kinds; other families are flattened to
// 8-bit RGB through toRGB.
QXColor QXPDFColorSpace::toQXColor(const float* c, int count) const {
    auto comp = [&](int i) { return i < count && c ? c[i] : 0.0f; };
    E family = m_family.getEnum();
    // Looks one level through ICCBased, so a profile space with a DeviceCMYK base still yields a
    // CMYK colour instead of RGB.
    if (family == E::ICCBased && m_base) family = m_base->m_family.getEnum();
    switch (family) {
    case E::DeviceGray:
    case E::CalGray: return QXColor(double(unit(comp(0))));
    case E::DeviceCMYK: return QXColor::fromCMYK(comp(0), comp(1), comp(2), comp(3));
    // The colour carries the tint together with the RGB value of the alternate at that same tint,
    // not at full strength.
    case E::Separation: return QXColor::fromSeparation(comp(0), toRGB(c, count));
    default: {
        uint32_t rgb = toRGB(c, count);
        return QXColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    }
    }
}

// ---- QXPDFColor --------------------------------------------------------------------------

QXPDFColor::QXPDFColor() : QXColor(0.0), m_space(QXPDFColorSpace::device(E::DeviceGray)), m_components{0.0f} {}

QXPtr<QXPDFColor> QXPDFColor::black() { return QXPtr<QXPDFColor>(new QXPDFColor()); }

QXPDFColor::QXPDFColor(QXPtr<QXPDFColorSpace> space, std::vector<float> components, const QXPDFName& patternName)
    : m_space(space ? std::move(space) : QXPDFColorSpace::device(E::DeviceGray)),
      m_components(std::move(components)), m_patternName(patternName) {
    // Done in the body because the conversion needs m_space and m_components, which are
    // initialised after the QXColor base. It must read m_space, since the space parameter has been
    // moved from.
    static_cast<QXColor&>(*this) = m_space->toQXColor(m_components.data(), int(m_components.size()));
}

// Picks the device space that matches the colour's kind. A kind other than Gray or CMYK,
// Separation included, is stored as DeviceRGB with its 0..255 channels scaled to 0..1.
QXPDFColor::QXPDFColor(const QXColor& color) : QXColor(color) {
    switch (color.getKind()) {
    case QXColor::Gray:
        m_space = QXPDFColorSpace::device(E::DeviceGray);
        m_components = {color.getComponent(0)};
        break;
    case QXColor::CMYK:
        m_space = QXPDFColorSpace::device(E::DeviceCMYK);
        m_components = {color.getComponent(0), color.getComponent(1), color.getComponent(2), color.getComponent(3)};
        break;
    default:
        m_space = QXPDFColorSpace::device(E::DeviceRGB);
        m_components = {color.getRed() / 255.0f, color.getGreen() / 255.0f, color.getBlue() / 255.0f};
        break;
    }
}

bool QXPDFColor::isPatternColor() const { return m_space && m_space->getFamily() == E::Pattern; }

} // namespace QXPDFNS
