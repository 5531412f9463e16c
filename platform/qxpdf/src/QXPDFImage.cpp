/*
 * Reads PDF images, both image XObjects and inline ones, and hands out their data in a form a
 * decoder can take. The two factories set the source object first and then call readParameters(),
 * which fills in size, depth, filters and colour space. Inline dictionaries have their short keys
 * and filter names expanded beforehand, so the later code meets one spelling. getResultStream()
 * uses those fields to choose between decoded samples and data still in JPEG, JPX, JBIG2 or CCITT
 * form.
 */
#include "qxpdf/QXPDFImage.h"
#include "qxpdf/QXPDFQPDF.h"

#include <qpdf/QPDF.hh>

#include "PdfUtil.h"

namespace QXPDFNS {

using QXCommonNS::QXPtr;
using E = QXPDFNameEnum;

namespace {

// Names that are no abbreviation, including full filter names, pass through unchanged, so
// expanding twice does no harm.
QXPDFName expandFilter(const std::string& name) {
    switch (QXPDFName::lookup(name)) {
    case E::AHx: return QXPDFName(E::ASCIIHexDecode);
    case E::A85: return QXPDFName(E::ASCII85Decode);
    case E::LZW: return QXPDFName(E::LZWDecode);
    case E::Fl: return QXPDFName(E::FlateDecode);
    case E::RL: return QXPDFName(E::RunLengthDecode);
    case E::CCF: return QXPDFName(E::CCITTFaxDecode);
    case E::DCT: return QXPDFName(E::DCTDecode);
    default: return QXPDFName(name);
    }
}

std::string expandKey(const std::string& key) {
    static const struct {
        const char* a;
        const char* full;
    } kKeys[] = {
        {"W", "Width"},
        {"H", "Height"},
        {"BPC", "BitsPerComponent"},
        {"IM", "ImageMask"},
        {"CS", "ColorSpace"},
        {"F", "Filter"},
        {"DP", "DecodeParms"},
        {"D", "Decode"},
        {"I", "Interpolate"},
        {"L", "Length"},
    };
    for (const auto& k : kKeys)
        if (key == k.a) return k.full;
    // Full and unknown keys are kept as they are.
    return key;
}

// These filters produce image data that needs its own decoder. They must match the cases in
// kindOf(), or a special filter would be reported as Raw.
bool isSpecial(const QXPDFName& f) {
    return f == E::DCTDecode || f == E::JPXDecode || f == E::JBIG2Decode || f == E::CCITTFaxDecode;
}

QXPDFImageDataKind kindOf(const QXPDFName& f) {
    switch (f.getEnum()) {
    case E::DCTDecode: return QXPDFImageDataKind::JPEG;
    case E::JPXDecode: return QXPDFImageDataKind::JPX;
    case E::JBIG2Decode: return QXPDFImageDataKind::JBIG2;
    case E::CCITTFaxDecode: return QXPDFImageDataKind::CCITT;
    default: return QXPDFImageDataKind::Raw;
    }
}

// Applies the general filters `filters` (with their parameters) to `data` through a scratch
// document, so filter chains that end in a special filter can be opened up to it.
bool decodeGeneral(const std::string& data, QPDFObjectHandle filters, QPDFObjectHandle parms, std::string& out) {
    // QPDF reports errors by throwing; here they become a plain false, as for a failed decode.
    try {
        QPDF scratch;
        scratch.setSuppressWarnings(true);
        scratch.emptyPDF();
        QPDFObjectHandle s = scratch.newStream(data);
        // The data is stored still encoded; naming the filters afterwards makes QPDF undo them
        // when the stream is read.
        s.getDict().replaceKey("/Filter", filters);
        if (!parms.isNull()) s.getDict().replaceKey("/DecodeParms", parms);
        bool complete = false;
        bool ok = util::streamData(s, out, util::kMaxImageBytes, qpdf_dl_specialized, &complete);
        return ok;
    } catch (std::exception&) {
        return false;
    }
}

QPDFObjectHandle normalisedInlineDict(QPDFObjectHandle dict) {
    // Full key names and filter names, so QPDF can decode.
    QPDFObjectHandle out = QPDFObjectHandle::newDictionary();
    try {
        // QPDF returns the keys sorted, and each short key sorts before its full form, so when
        // both W and Width are present the value of Width is written last and wins.
        for (const auto& key : dict.getKeys()) {
            QPDFObjectHandle v = dict.getKey(key);
            // QPDF keys begin with a slash, which the table does not have, so it is cut off here
            // and put back when the key is stored.
            std::string full = expandKey(key.substr(1));
            if (full == "Filter") {
                if (v.isName()) {
                    v = QPDFObjectHandle::newName("/" + expandFilter(util::name(v)).getText());
                } else if (v.isArray()) {
                    QPDFObjectHandle a = QPDFObjectHandle::newArray();
                    for (int i = 0; i < v.getArrayNItems(); ++i)
                        a.appendItem(QPDFObjectHandle::newName("/" + expandFilter(util::name(v.getArrayItem(i))).getText()));
                    v = a;
                }
            }
            out.replaceKey("/" + full, v);
        }
    } catch (std::exception&) {
    }
    // After an exception this holds the entries copied up to that point.
    return out;
}

} // namespace

// Needs m_object, and for inline images m_inline, to be set already. Missing numbers become 0,
// which getResultStream() treats as no image for the sizes and as 8 bits for the depth.
void QXPDFImage::readParameters(const std::shared_ptr<QXPDFDocData>& doc, const QXPDFObject* colorSpaces) {
    QPDFObjectHandle d = m_object.getHandle();
    auto flag = [&](const char* key) {
        QPDFObjectHandle v = util::get(d, key);
        return v.isBool() && v.getBoolValue();
    };
    m_width = int(util::integer(util::get(d, "Width"), 0));
    m_height = int(util::integer(util::get(d, "Height"), 0));
    m_imageMask = flag("ImageMask");
    // A mask has one bit per sample whatever the dictionary says.
    m_bpc = m_imageMask ? 1 : int(util::integer(util::get(d, "BitsPerComponent"), 0));
    m_interpolate = flag("Interpolate");
    m_intent = QXPDFName(util::name(util::get(d, "Intent")));
    QPDFObjectHandle filter = util::get(d, "Filter");
    if (util::isName(filter)) m_filters.push_back(expandFilter(util::name(filter)));
    // At most 16 filters are taken from an array, which bounds the chain for damaged files.
    for (int i = 0; i < util::arraySize(filter) && i < 16; ++i) m_filters.push_back(expandFilter(util::name(util::at(filter, i))));
    QPDFObjectHandle cs = util::get(d, "ColorSpace");
    // Masks carry no colours of their own, so any ColorSpace entry is passed over; DeviceGray
    // gives them one component.
    if (m_imageMask || cs.isNull()) {
        m_space = QXPDFColorSpace::device(E::DeviceGray);
        return;
    }
    m_space = QXPDFColorSpace::create(QXPDFObject(doc, cs), colorSpaces);
    // An inline image can name a colour space from the page resources. That name is kept unless it
    // is one of the device spaces, short or full.
    if (m_inline && util::isName(cs)) {
        std::string n = util::name(cs);
        E e = QXPDFName::lookup(n);
        if (e != E::G && e != E::RGB && e != E::CMYK && e != E::DeviceGray && e != E::DeviceRGB && e != E::DeviceCMYK)
            m_spaceResourceName = QXPDFName(n);
    }
}

QXPtr<QXPDFImage> QXPDFImage::fromXObject(const QXPDFObject& stream, const QXPDFObject* colorSpaces) {
    QXPtr<QXPDFImage> img(new QXPDFImage());
    img->m_object = stream;
    img->readParameters(stream.getDocData(), colorSpaces);
    return img;
}

QXPtr<QXPDFImage> QXPDFImage::fromInline(const QXPDFObject& dict, std::string data, const QXPDFObject* colorSpaces) {
    QXPtr<QXPDFImage> img(new QXPDFImage());
    img->m_inline = true;
    // The rebuilt dictionary belongs to no document, so the document data for colour spaces comes
    // from the colorSpaces argument below.
    img->m_object = QXPDFObject(nullptr, normalisedInlineDict(dict.getHandle()));
    img->m_inlineData = std::move(data);
    img->readParameters(colorSpaces ? colorSpaces->getDocData() : nullptr, colorSpaces);
    return img;
}

QXPDFName QXPDFImage::getColorSpaceName() const { return m_space ? m_space->getFamily() : QXPDFName(E::DeviceGray); }

QXPtr<QXPDFObject> QXPDFImage::getDecodeParms() const {
    QPDFObjectHandle p = util::get(m_object.getHandle(), "DecodeParms");
    // An array holds one entry per filter; the last one belongs to the last filter, which is where
    // an image codec stands.
    if (util::isArray(p)) p = util::at(p, util::arraySize(p) - 1);
    if (!util::isDict(p)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(m_object.getDocData(), p));
}

QXPtr<QXPDFObject> QXPDFImage::getDecode() const {
    QPDFObjectHandle p = util::get(m_object.getHandle(), "Decode");
    if (!util::isArray(p)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(m_object.getDocData(), p));
}

QXPtr<QXPDFObject> QXPDFImage::getSMask() const {
    QPDFObjectHandle p = util::get(m_object.getHandle(), "SMask");
    if (!util::isStream(p)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(m_object.getDocData(), p));
}

QXPtr<QXPDFObject> QXPDFImage::getMask() const {
    QPDFObjectHandle p = util::get(m_object.getHandle(), "Mask");
    if (!util::isStream(p) && !util::isArray(p)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(m_object.getDocData(), p));
}

QXPtr<QXPDFObject> QXPDFImage::getJBIG2Globals() const {
    auto parms = getDecodeParms();
    if (!parms) return nullptr;
    QPDFObjectHandle g = util::get(parms->getHandle(), "JBIG2Globals");
    if (!util::isStream(g)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(m_object.getDocData(), g));
}

QXPDFObjectIdPair QXPDFImage::getObjectId() const { return m_inline ? QXPDFObjectIdPair() : m_object.getObjectId(); }

QXPtr<QXPDFObject> QXPDFImage::getQXPDFObject() const { return QXPtr<QXPDFObject>(new QXPDFObject(m_object)); }

QXPDFImageDataKind QXPDFImage::getResultStream(QXPDFBuffer& out) const { return getResultStream(out.bytes()); }

// Returns None for unusable sizes, failed decoding or, with a special filter, empty data. Raw
// output has exactly the expected number of bytes; the other kinds keep whatever length their data
// has.
QXPDFImageDataKind QXPDFImage::getResultStream(std::string& out) const {
    out.clear();
    if (m_width <= 0 || m_height <= 0 || m_width > (1 << 20) || m_height > (1 << 20)) return QXPDFImageDataKind::None;
    const int comps = m_imageMask ? 1 : (m_space ? m_space->getColorComponentCount() : 1);
    // A missing or out of range depth counts as 8 bits.
    const int bpc = m_bpc > 0 && m_bpc <= 16 ? m_bpc : 8;
    // Rows are padded to whole bytes: a mask 10 wide and 4 high needs (10 + 7) / 8 = 2 bytes per
    // row and 8 in total. The width is widened before multiplying because the product can exceed
    // 32 bits.
    const unsigned long long rowBytes = (static_cast<unsigned long long>(m_width) * unsigned(comps) * unsigned(bpc) + 7) / 8;
    const unsigned long long expected = rowBytes * static_cast<unsigned long long>(m_height);

    // The last special filter decides the kind; the filters before it are decoded.
    size_t special = m_filters.size();
    for (size_t i = 0; i < m_filters.size(); ++i)
        if (isSpecial(m_filters[i])) special = i;
    const QXPDFImageDataKind kind = special < m_filters.size() ? kindOf(m_filters[special]) : QXPDFImageDataKind::Raw;
    // The raw buffer is later resized to the expected size, so a tiny stream claiming a huge image
    // must be turned away first. Special kinds are not expanded here and skip this test.
    if (kind == QXPDFImageDataKind::Raw && expected > util::kMaxImageBytes) return QXPDFImageDataKind::None;

    QPDFObjectHandle h = m_object.getHandle();
    try {
        if (kind == QXPDFImageDataKind::Raw) {
            if (m_inline) {
                if (m_filters.empty()) out = m_inlineData;
                else if (!decodeGeneral(m_inlineData, util::get(h, "Filter"), util::get(h, "DecodeParms"), out)) return QXPDFImageDataKind::None;
            } else if (!util::streamData(h, out, util::kMaxImageBytes, qpdf_dl_specialized)) {
                return QXPDFImageDataKind::None;
            }
            // Damaged data is cut or padded to the size the image needs.
            out.resize(size_t(expected), '\0');
            return kind;
        }
        std::string raw;
        if (m_inline) raw = m_inlineData;
        else if (!util::rawStreamData(h, raw, util::kMaxImageBytes)) return QXPDFImageDataKind::None;
        // With nothing before the special filter the stored bytes already are its input.
        if (special == 0 || m_filters.size() <= 1) {
            out = std::move(raw);
        } else {
            QPDFObjectHandle leading = QPDFObjectHandle::newArray();
            QPDFObjectHandle parms = util::get(h, "DecodeParms");
            QPDFObjectHandle leadingParms = QPDFObjectHandle::newNull();
            if (util::isArray(parms)) {
                leadingParms = QPDFObjectHandle::newArray();
                for (size_t i = 0; i < special; ++i) leadingParms.appendItem(util::at(parms, int(i)));
            }
            // For ASCII85Decode followed by DCTDecode, special is 1, so only ASCII85Decode is
            // undone and the output is the JPEG data. The parameters above are cut to the same
            // length to stay paired with their filters.
            for (size_t i = 0; i < special; ++i) leading.appendItem(QPDFObjectHandle::newName("/" + m_filters[i].getText()));
            if (!decodeGeneral(raw, leading, leadingParms, out)) return QXPDFImageDataKind::None;
        }
        return out.empty() ? QXPDFImageDataKind::None : kind;
    } catch (std::exception&) {
        out.clear();
        return QXPDFImageDataKind::None;
    }
}

} // namespace QXPDFNS
