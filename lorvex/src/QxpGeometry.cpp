/*
 * Reads four values for a rectangle and four for a margin from the attributes of the element
 * passed in. The two use different attribute names, so one element can carry both.
 */
#include "lorvex/QxpGeometry.h"

#include "AttributeReaders.h"

namespace QXPDFXMLReaderNS {

void QxpRect::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, l, A_l);
    readAttribute(element, r, A_r);
    readAttribute(element, t, A_t);
    readAttribute(element, b, A_b);
}

void QxpMargin::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, l, A_margin_l);
    readAttribute(element, r, A_margin_r);
    readAttribute(element, t, A_margin_t);
    readAttribute(element, b, A_margin_b);
}

} // namespace QXPDFXMLReaderNS
