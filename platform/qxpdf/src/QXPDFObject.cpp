/*
 * Wraps QPDF object handles for callers that should see neither QPDF exceptions nor its slash
 * before names. Reading methods return a fallback, an empty value or null when the type does not
 * fit. Changing methods check the type, edit the object, call markChanged() and report success as
 * a bool. Objects reached from a wrapper inherit its document pointer, so edits made deeper down
 * are reported to the same document. The static factories make objects that have no document yet.
 */
#include "qxpdf/QXPDFObject.h"

#include <cmath>

#include "PdfUtil.h"
#include "QXPDFDocData.h"
#include "qxpdf/QXPDFText.h"

namespace QXPDFNS {

using QXCommonNS::QXPtr;

namespace {

QXPtr<QXPDFObject> wrap(const std::shared_ptr<QXPDFDocData>& doc, QPDFObjectHandle h) {
    return QXPtr<QXPDFObject>(new QXPDFObject(doc, std::move(h)));
}

// Runs f and turns an exception into the fallback. The return type is taken from f itself, which
// is why lambdas that return either null or a wrapper spell out their type.
template <class F>
auto guarded(F&& f, decltype(f()) fallback) -> decltype(f()) {
    try {
        return f();
    } catch (std::exception&) {
        return fallback;
    }
}

} // namespace

// A default wrapper holds a PDF null and no document.
QXPDFObject::QXPDFObject() : m_handle(QPDFObjectHandle::newNull()) {}

QXPDFObject::QXPDFObject(std::shared_ptr<QXPDFDocData> doc, QXPDFHandle handle)
    : m_doc(std::move(doc)), m_handle(std::move(handle)) {}

QXPDFObject::~QXPDFObject() = default;

QXPtr<QXPDFObject> QXPDFObject::newNull() { return wrap(nullptr, QPDFObjectHandle::newNull()); }
QXPtr<QXPDFObject> QXPDFObject::newBool(bool v) { return wrap(nullptr, QPDFObjectHandle::newBool(v)); }
QXPtr<QXPDFObject> QXPDFObject::newInteger(long long v) { return wrap(nullptr, QPDFObjectHandle::newInteger(v)); }
QXPtr<QXPDFObject> QXPDFObject::newReal(double v) {
    // PDF has no notation for infinity or NaN, so these become 0. Other values are rounded to six
    // decimals and trailing zeros are cut: 0.12345678 is written as 0.123457.
    return wrap(nullptr, QPDFObjectHandle::newReal(std::isfinite(v) ? v : 0.0, 6, true));
}
QXPtr<QXPDFObject> QXPDFObject::newName(const QXPDFName& n) {
    // QPDF expects names with their leading slash, while QXPDFName stores the text without it.
    return wrap(nullptr, QPDFObjectHandle::newName("/" + n.getText()));
}
QXPtr<QXPDFObject> QXPDFObject::newString(std::string_view bytes) {
    return wrap(nullptr, QPDFObjectHandle::newString(std::string(bytes)));
}
// Takes Unicode text and encodes it as a PDF text string; newString() stores its bytes untouched.
QXPtr<QXPDFObject> QXPDFObject::newTextString(const icu::UnicodeString& text) {
    return wrap(nullptr, QPDFObjectHandle::newString(QXPDFTextString::encode(text)));
}
QXPtr<QXPDFObject> QXPDFObject::newArray() { return wrap(nullptr, QPDFObjectHandle::newArray()); }
QXPtr<QXPDFObject> QXPDFObject::newDictionary() { return wrap(nullptr, QPDFObjectHandle::newDictionary()); }
QXPtr<QXPDFObject> QXPDFObject::newMatrix(const QXCommonNS::QXTransMatrix& m) {
    return wrap(nullptr, QPDFObjectHandle::newArray(QPDFObjectHandle::Matrix(m.a, m.b, m.c, m.d, m.e, m.f)));
}
QXPtr<QXPDFObject> QXPDFObject::newRect(const QXPDFRect& r) {
    return wrap(nullptr, QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(r.x0, r.y0, r.x1, r.y1)));
}

// An object that cannot be read counts as null, unlike the type tests below, which then answer
// false.
bool QXPDFObject::isNull() const {
    return guarded([&] { return qpdfHandle(m_handle).isNull(); }, true);
}
bool QXPDFObject::isBoolean() const {
    return guarded([&] { return qpdfHandle(m_handle).isBool(); }, false);
}
// False for anything that is not a boolean, so a number 1 is not true.
bool QXPDFObject::isTrue() const {
    return guarded([&] { return qpdfHandle(m_handle).isBool() && qpdfHandle(m_handle).getBoolValue(); }, false);
}
bool QXPDFObject::isInteger() const {
    return guarded([&] { return qpdfHandle(m_handle).isInteger(); }, false);
}
bool QXPDFObject::isReal() const {
    return guarded([&] { return qpdfHandle(m_handle).isReal(); }, false);
}
bool QXPDFObject::isNumber() const { return util::isNumber(m_handle); }
bool QXPDFObject::isName() const { return util::isName(m_handle); }
bool QXPDFObject::isName(QXPDFNameEnum n) const { return util::isName(m_handle, QXPDFName::enumText(n)); }
bool QXPDFObject::isString() const {
    return guarded([&] { return qpdfHandle(m_handle).isString(); }, false);
}
bool QXPDFObject::isArray() const { return util::isArray(m_handle); }
bool QXPDFObject::isDictionary() const { return util::isDict(m_handle); }
bool QXPDFObject::isStream() const { return util::isStream(m_handle); }
bool QXPDFObject::isIndirect() const {
    return guarded([&] { return qpdfHandle(m_handle).isIndirect(); }, false);
}

QXPDFObjectIdPair QXPDFObject::getObjectId() const {
    QPDFObjGen og = util::objGen(m_handle);
    return QXPDFObjectIdPair(og.getObj(), og.getGen());
}

bool QXPDFObject::getBool(bool fallback) const {
    return guarded([&] { return qpdfHandle(m_handle).isBool() ? qpdfHandle(m_handle).getBoolValue() : fallback; }, fallback);
}
long long QXPDFObject::getInteger(long long fallback) const { return util::integer(m_handle, fallback); }
double QXPDFObject::getNumber(double fallback) const { return util::number(m_handle, fallback); }
QXPDFName QXPDFObject::getPDFName() const { return isName() ? QXPDFName(util::name(m_handle)) : QXPDFName(); }
std::string QXPDFObject::getStringBytes() const { return util::stringBytes(m_handle); }

// Names are accepted as well as strings; every other type gives an empty string.
icu::UnicodeString QXPDFObject::getTextString() const {
    if (isName()) return getPDFName().toString();
    if (!isString()) return {};
    return QXPDFTextString::decode(util::stringBytes(m_handle));
}

int QXPDFObject::getArraySize() const { return util::arraySize(m_handle); }

// Null means the index is out of range or this is no array.
QXPtr<QXPDFObject> QXPDFObject::getArrayItem(int index) const {
    if (index < 0 || index >= getArraySize()) return nullptr;
    return wrap(m_doc, util::at(m_handle, index));
}

// Replaces an existing item only; the array is never grown here. The document is marked after the
// edit, so a rejected index or an exception before that point leaves it unmarked.
bool QXPDFObject::setArrayItem(int index, const QXPDFObject& value) {
    return guarded([&] {
        if (index < 0 || index >= getArraySize()) return false;
        qpdfHandle(m_handle).setArrayItem(index, value.m_handle);
        markChanged(m_doc);
        return true;
    },
                   false);
}

bool QXPDFObject::appendArrayItem(const QXPDFObject& value) {
    return guarded([&] {
        if (!qpdfHandle(m_handle).isArray()) return false;
        qpdfHandle(m_handle).appendItem(value.m_handle);
        markChanged(m_doc);
        return true;
    },
                   false);
}

bool QXPDFObject::insertArrayItem(int index, const QXPDFObject& value) {
    return guarded([&] {
        // An index equal to the size is allowed and appends: an array of 3 items accepts 0 to 3.
        if (!qpdfHandle(m_handle).isArray() || index < 0 || index > qpdfHandle(m_handle).getArrayNItems()) return false;
        qpdfHandle(m_handle).insertItem(index, value.m_handle);
        markChanged(m_doc);
        return true;
    },
                   false);
}

bool QXPDFObject::eraseArrayItem(int index) {
    return guarded([&] {
        if (index < 0 || index >= getArraySize()) return false;
        qpdfHandle(m_handle).eraseItem(index);
        markChanged(m_doc);
        return true;
    },
                   false);
}

bool QXPDFObject::getRect(QXPDFRect& out) const { return util::rect(m_handle, out); }
bool QXPDFObject::getMatrix(QXCommonNS::QXTransMatrix& out) const { return util::matrix(m_handle, out); }

int QXPDFObject::getDictionarySize() const {
    return guarded([&] {
        // A stream is treated as its dictionary, here and in the other key methods, so callers
        // need not tell the two apart.
        QPDFObjectHandle d = qpdfHandle(m_handle).isStream() ? qpdfHandle(m_handle).getDict() : qpdfHandle(m_handle);
        return d.isDictionary() ? static_cast<int>(d.getKeys().size()) : 0;
    },
                   0);
}

bool QXPDFObject::hasKey(const QXPDFName& key) const {
    return guarded([&] {
        QPDFObjectHandle d = qpdfHandle(m_handle).isStream() ? qpdfHandle(m_handle).getDict() : qpdfHandle(m_handle);
        return d.isDictionary() && d.hasKey("/" + key.getText());
    },
                   false);
}

QXPtr<QXPDFObject> QXPDFObject::getKey(const QXPDFName& key) const {
    QPDFObjectHandle v = util::get(m_handle, key.getText());
    // A missing key and a key whose value is null both give a null pointer.
    if (guarded([&] { return v.isNull(); }, true)) return nullptr;
    return wrap(m_doc, v);
}

std::vector<QXPDFName> QXPDFObject::getKeys() const {
    std::vector<QXPDFName> out;
    try {
        QPDFObjectHandle d = qpdfHandle(m_handle).isStream() ? qpdfHandle(m_handle).getDict() : qpdfHandle(m_handle);
        if (!d.isDictionary()) return out;
        // The slash is removed, so the names can be passed straight back to getKey().
        for (const auto& k : d.getKeys()) out.emplace_back(std::string_view(k).substr(1));
    } catch (std::exception&) {
    }
    return out;
}

bool QXPDFObject::setKey(const QXPDFName& key, const QXPDFObject& value) {
    return guarded([&] {
        QPDFObjectHandle d = qpdfHandle(m_handle).isStream() ? qpdfHandle(m_handle).getDict() : qpdfHandle(m_handle);
        // An empty name would be stored as a bare slash and is refused.
        if (!d.isDictionary() || key.isEmpty()) return false;
        d.replaceKey("/" + key.getText(), value.m_handle);
        markChanged(m_doc);
        return true;
    },
                   false);
}

bool QXPDFObject::eraseEntry(const QXPDFName& key) {
    return guarded([&] {
        QPDFObjectHandle d = qpdfHandle(m_handle).isStream() ? qpdfHandle(m_handle).getDict() : qpdfHandle(m_handle);
        if (!d.isDictionary()) return false;
        // Removing a key that is not there also counts as success and marks the document.
        d.removeKey("/" + key.getText());
        markChanged(m_doc);
        return true;
    },
                   false);
}

QXPtr<QXPDFObject> QXPDFObject::getStreamDictionary() const {
    return guarded([&]() -> QXPtr<QXPDFObject> {
        if (!qpdfHandle(m_handle).isStream()) return nullptr;
        // The result refers to the stream's own dictionary, not a copy, so changes to it change
        // the stream.
        return wrap(m_doc, qpdfHandle(m_handle).getDict());
    },
                   nullptr);
}

bool QXPDFObject::getStreamData(std::string& out) const {
    return util::streamData(m_handle, out, util::kMaxImageBytes, qpdf_dl_specialized);
}

bool QXPDFObject::getRawStreamData(std::string& out) const {
    return util::rawStreamData(m_handle, out, util::kMaxImageBytes);
}

bool QXPDFObject::setStreamData(std::string_view data) {
    return guarded([&] {
        if (!qpdfHandle(m_handle).isStream()) return false;
        // The null filter and parameters remove Filter and DecodeParms from the dictionary;
        // otherwise the new plain bytes would be decoded as if they were still compressed.
        qpdfHandle(m_handle).replaceStreamData(std::string(data), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        markChanged(m_doc);
        return true;
    },
                   false);
}

// Copies the object so that changing the entries of the copy leaves the original alone. Indirect
// objects it refers to stay shared.
QXPtr<QXPDFObject> QXPDFObject::clone() const {
    return guarded([&]() -> QXPtr<QXPDFObject> {
        if (qpdfHandle(m_handle).isStream()) {
            QPDFObjectHandle copy = qpdfHandle(m_handle).copyStream();
            return wrap(m_doc, copy);
        }
        // For a direct array or dictionary only the top level is copied. Direct containers nested
        // inside remain shared, so editing one of them through the copy also changes the original.
        QPDFObjectHandle copy = qpdfHandle(m_handle).isIndirect() ? qpdfHandle(m_handle).shallowCopy() : qpdfHandle(m_handle).unsafeShallowCopy();
        // The copy of an indirect object gets an object number of its own. Without a document
        // there is nowhere to register it, and it stays direct.
        if (qpdfHandle(m_handle).isIndirect() && m_doc) {
            copy = m_doc->qpdf().makeIndirectObject(copy);
            markChanged(m_doc);
        }
        return wrap(m_doc, copy);
    },
                   nullptr);
}

std::string QXPDFObject::unparse() const {
    // An indirect dictionary or array is written out with its contents instead of as a reference
    // such as 12 0 R; references inside it stay references.
    return guarded([&] { return qpdfHandle(m_handle).unparseResolved(); }, std::string());
}

bool QXPDFObject::isSameObject(const QXPDFObject& other) const {
    try {
        QPDFObjGen a = qpdfHandle(m_handle).getObjGen(), b = qpdfHandle(other.m_handle).getObjGen();
        // If either side is indirect, identity decides: object 5 0 of two documents differs, and
        // an indirect object never equals a direct one. Two direct objects are compared by value.
        if (a.isIndirect() || b.isIndirect()) return a == b && m_doc == other.m_doc;
        return util::sameValue(qpdfHandle(m_handle), qpdfHandle(other.m_handle));
    } catch (std::exception&) {
        return false;
    }
}

} // namespace QXPDFNS
