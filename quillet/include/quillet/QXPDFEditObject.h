// The base of every editable content object of the content-editing library.
//
// Every public class is a thin reference-counted facade over a hidden implementation object
// (<Class>Impl). The facade creates its implementation in its constructors; the base destructor
// deletes it. Each class answers a fixed class id (getStaticTypeID / getTypeID), a type test
// (isA, true for its own id, its bases' ids and the common base's two ids), its class name
// (getTypeName) and, below QXPDFEditObject, its kind (getType).
//
// Failures never throw across this interface: operations answer false, a null pointer or -1.
#pragma once

#include "quillet_export.h"

#include <cstdint>

#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDFOperator.h"

namespace QXPDFEditNS {

class QXPDFEditObjectImpl;
class QXPDFEditElement;

class QUILLET_EXPORT QXPDFEditObject : public QXCommonNS::QXRCObject {
    QX_DECLARE_TYPE(QXPDFEditObject, QXCommonNS::QXRCObject, 0xDA99779C)
public:
    enum PDFEditObjectType : int {
        Clip = 0,
        Content = 1,
        ExtGState = 2,
        Font = 3,
        Form = 4,
        Image = 5,
        MCPlace = 6,
        MCContainer = 7,
        Path = 8,
        PS = 9,
        Shading = 10,
        Text = 11,
        BeginContainer = 12,
        EndContainer = 13,
    };

    virtual PDFEditObjectType getType() const = 0;

    // The number of the content-stream operator the object was read from; -1 when a caller made it.
    int getOpeNo() const;

    // The hidden implementation, for the library's own classes.
    QXPDFEditObjectImpl* getImplObject() const { return m_impl; }
    const QXPDFEditObjectImpl* getInternal() const { return m_impl; }

protected:
    QXPDFEditObject() = default;
    // Deletes the implementation.
    ~QXPDFEditObject() override;
    // Takes ownership of the implementation and points it back at this facade.
    void setImplObject(QXPDFEditObjectImpl* impl);

    QXPDFEditObjectImpl* m_impl = nullptr;

private:
    QXPDFEditObject(const QXPDFEditObject&) = delete;
    QXPDFEditObject& operator=(const QXPDFEditObject&) = delete;
};

using PDFEditObjectType = QXPDFEditObject::PDFEditObjectType;

// Called for every finished element while a content is parsed; false stops the parse.
using QXPDFEditElementCallback = bool (*)(QXCommonNS::QXPtr<QXPDFEditElement> element, void* userData);
// Called for every operator before the parser handles it; false stops the parse.
using QXPDFEditOperatorCallback = bool (*)(QXCommonNS::QXPtr<QXPDFNS::QXPDFOperator> op, void* userData);

} // namespace QXPDFEditNS
