// A PDF object of an open document (or a direct object made by a caller), over QPDF's handle
// (reached through qxpdf/QXPDFQPDF.h).
// Every getter checks the object's type and answers a neutral value (0, empty, null) for the
// wrong type or a damaged object; nothing here throws.
#pragma once

#include "qxpdf_export.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/unistr.h>

#include "qxcommon/QXRCObject.h"
#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFHandle.h"
#include "qxpdf/QXPDFName.h"
#include "qxpdf/QXPDFTypes.h"

namespace QXPDFNS {

class QXPDF_EXPORT QXPDFObject : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFObject, QXCommonNS::QXRCObject, 0x51D00010)
public:
    // A null object.
    QXPDFObject();
    // An object of a document; `doc` keeps the document alive while the object lives.
    QXPDFObject(std::shared_ptr<QXPDFDocData> doc, QXPDFHandle handle);
    ~QXPDFObject() override;

    // Direct objects for callers that build dictionaries and arrays.
    static QXCommonNS::QXPtr<QXPDFObject> newNull();
    static QXCommonNS::QXPtr<QXPDFObject> newBool(bool value);
    static QXCommonNS::QXPtr<QXPDFObject> newInteger(long long value);
    static QXCommonNS::QXPtr<QXPDFObject> newReal(double value);
    static QXCommonNS::QXPtr<QXPDFObject> newName(const QXPDFName& name);
    static QXCommonNS::QXPtr<QXPDFObject> newString(std::string_view bytes);
    // A text string: PDFDocEncoding when it fits, else UTF-16BE with a byte-order mark.
    static QXCommonNS::QXPtr<QXPDFObject> newTextString(const icu::UnicodeString& text);
    static QXCommonNS::QXPtr<QXPDFObject> newArray();
    static QXCommonNS::QXPtr<QXPDFObject> newDictionary();
    static QXCommonNS::QXPtr<QXPDFObject> newMatrix(const QXCommonNS::QXTransMatrix& m);
    static QXCommonNS::QXPtr<QXPDFObject> newRect(const QXPDFRect& r);

    // Type tests (an indirect reference is resolved first).
    bool isNull() const;
    bool isBoolean() const;
    bool isTrue() const; // a boolean true
    bool isInteger() const;
    bool isReal() const;
    bool isNumber() const;
    bool isName() const;
    bool isName(QXPDFNameEnum name) const;
    bool isString() const;
    bool isArray() const;
    bool isDictionary() const; // also true for a stream (its dictionary)
    bool isStream() const;
    bool isIndirect() const;

    QXPDFObjectIdPair getObjectId() const;

    // Scalars.
    bool getBool(bool fallback = false) const;
    long long getInteger(long long fallback = 0) const; // reals are rounded
    double getNumber(double fallback = 0.0) const;
    QXPDFName getPDFName() const;       // empty when not a name
    std::string getStringBytes() const; // raw bytes of a string
    // A text string decoded from UTF-16BE (with BOM), UTF-8 (with BOM) or PDFDocEncoding.
    // Names are returned as their text too.
    icu::UnicodeString getTextString() const;

    // Arrays.
    int getArraySize() const;
    QXCommonNS::QXPtr<QXPDFObject> getArrayItem(int index) const; // null when out of range
    bool setArrayItem(int index, const QXPDFObject& value);
    bool appendArrayItem(const QXPDFObject& value);
    bool insertArrayItem(int index, const QXPDFObject& value);
    bool eraseArrayItem(int index);
    // Four numbers as a rectangle; false when this is not an array of four numbers.
    bool getRect(QXPDFRect& out) const;
    // Six numbers as a matrix; false when this is not an array of six numbers.
    bool getMatrix(QXCommonNS::QXTransMatrix& out) const;

    // Dictionaries (and stream dictionaries).
    int getDictionarySize() const;
    bool hasKey(const QXPDFName& key) const;
    QXCommonNS::QXPtr<QXPDFObject> getKey(const QXPDFName& key) const; // null when absent
    std::vector<QXPDFName> getKeys() const;
    bool setKey(const QXPDFName& key, const QXPDFObject& value);
    bool eraseEntry(const QXPDFName& key);

    // Streams. Decoded data is bounded in size; false when the data cannot be had.
    QXCommonNS::QXPtr<QXPDFObject> getStreamDictionary() const;
    bool getStreamData(std::string& out) const;    // all general filters decoded
    bool getRawStreamData(std::string& out) const; // decrypted, filters not applied
    // Replaces the data; the stream is written with /FlateDecode when the document is saved.
    bool setStreamData(std::string_view data);

    // A deep copy of a direct object, or of the tree below an indirect one, made indirect in the
    // same document when this object is indirect.
    QXCommonNS::QXPtr<QXPDFObject> clone() const;

    // The object written in PDF syntax (for diagnostics and tests).
    std::string unparse() const;

    bool isSameObject(const QXPDFObject& other) const; // same indirect object, or equal unparsed direct objects
    bool operator==(const QXPDFObject& other) const { return isSameObject(other); }

    // For code that works on QPDF directly (qxpdf/QXPDFQPDF.h).
    const QXPDFHandle& getHandle() const { return m_handle; }
    const std::shared_ptr<QXPDFDocData>& getDocData() const { return m_doc; }

private:
    std::shared_ptr<QXPDFDocData> m_doc;
    mutable QXPDFHandle m_handle;
};

using QXPDFObjectPtr = QXCommonNS::QXPtr<QXPDFObject>;

} // namespace QXPDFNS
