// The page-level rules: pages, content, graphics state, resources, fonts and annotations.
// Not built yet: every definition here finds nothing and changes nothing. The walk calls them
// through processPage (PagePass.cpp); filling them in needs no change to the walk.
#include "LevelClasses.h"

namespace QXPDFFixUpNS {

using namespace QXPDFEditNS;

// A result of 0 lets processPage go on to checkAnnotations. It hands any other value straight back
// to its caller, so a code returned here ends the page before its annotations are looked at.
int QXPDFFixdUpPDF::checkPage(QXPDFObject*) { return 0; }
void QXPDFFixdUpPDF::checkUnicode(QXPDFEditTextItem*) {}
int QXPDFFixdUpPDF::checkFormGroup(QXPDFObject*) { return 0; }
// The pointer is not read, so the answer is the same for every state, null included.
bool QXPDFFixdUpPDF::isInvisibleByOpacity(QXPDFEditGraphicState*) { return false; }
bool QXPDFFixdUpPDF::mustReplaceImageFilter(QXPDFObject*) { return false; }
void QXPDFFixdUpPDF::reportMissingResources() {}
void QXPDFFixdUpPDF::reportInheritedResources() {}
int QXPDFFixdUpPDF::checkExtGStateDictionary(QXPDFObject*) { return 0; }
int QXPDFFixdUpPDF::checkHalftone(QXPDFObject*) { return 0; }
int QXPDFFixdUpPDF::checkDeviceNColorants(QXPDFObject*, QXPDFEditColor*, ContentContext*) { return 0; }
int QXPDFFixdUpPDF::checkDeviceNColorSpace(QXPDFObject*) { return 0; }
// The pointers may be null here, as none is read, but the name is a reference and needs a real
// object.
int QXPDFFixdUpPDF::checkSeparation(QXPDFObject*, QXPDFEditColor*, ContentContext*, const QXPDFNS::QXPDFName&) {
    return 0;
}
int QXPDFFixdUpPDF::checkSeparationColorSpace(QXPDFObject*) { return 0; }
int QXPDFFixdUpPDF::checkExtGStateUse(QXPDFEditElement*, QXPDFEditGraphicState*, QXPDFEditExtGState*) { return 0; }
int QXPDFFixdUpPDF::checkSoftMask(QXPDFObject*, QXPDFEditElement*) { return 0; }
void QXPDFFixdUpPDF::noteTransparencyUse(QXPDFEditElement*) {}
int QXPDFFixdUpPDF::checkType0Font(QXPDFEditFont*, QXPDFEditTextItem*) { return 0; }
// Both parameters have the same type, so the compiler does not notice if they are swapped: the
// descriptor comes first, the font file second.
void QXPDFFixdUpPDF::repairCIDSet(QXPDFObject*, QXPDFObject*) {}
int QXPDFFixdUpPDF::checkType1Font(QXPDFEditFont*, QXPDFEditTextItem*) { return 0; }

// Level 1.
int QXPDFFixdUpPDFA_1::checkPage(QXPDFObject* page) { return QXPDFFixdUpPDF::checkPage(page); }
int QXPDFFixdUpPDFA_1::checkFormGroup(QXPDFObject* form) { return QXPDFFixdUpPDF::checkFormGroup(form); }
bool QXPDFFixdUpPDFA_1::isInvisibleByOpacity(QXPDFEditGraphicState* state) {
    return QXPDFFixdUpPDF::isInvisibleByOpacity(state);
}
bool QXPDFFixdUpPDFA_1::mustReplaceImageFilter(QXPDFObject* filter) {
    return QXPDFFixdUpPDF::mustReplaceImageFilter(filter);
}
int QXPDFFixdUpPDFA_1::checkExtGStateDictionary(QXPDFObject* extGState) {
    return QXPDFFixdUpPDF::checkExtGStateDictionary(extGState);
}
int QXPDFFixdUpPDFA_1::checkDeviceNColorSpace(QXPDFObject* colorSpace) {
    return QXPDFFixdUpPDF::checkDeviceNColorSpace(colorSpace);
}
int QXPDFFixdUpPDFA_1::checkExtGStateUse(QXPDFEditElement* element, QXPDFEditGraphicState* state,
                                         QXPDFEditExtGState* extGState) {
    return QXPDFFixdUpPDF::checkExtGStateUse(element, state, extGState);
}
int QXPDFFixdUpPDFA_1::checkSoftMask(QXPDFObject* dictionary, QXPDFEditElement* element) {
    return QXPDFFixdUpPDF::checkSoftMask(dictionary, element);
}
int QXPDFFixdUpPDFA_1::checkType0Font(QXPDFEditFont* font, QXPDFEditTextItem* item) {
    return QXPDFFixdUpPDF::checkType0Font(font, item);
}
void QXPDFFixdUpPDFA_1::repairCIDSet(QXPDFObject* descriptor, QXPDFObject* fontFile) {
    QXPDFFixdUpPDF::repairCIDSet(descriptor, fontFile);
}
int QXPDFFixdUpPDFA_1::checkType1Font(QXPDFEditFont* font, QXPDFEditTextItem* item) {
    return QXPDFFixdUpPDF::checkType1Font(font, item);
}
// Answers by itself instead of forwarding. processPage returns this value as the result for the
// whole page, so 0 is what a page without findings ends with.
int QXPDFFixdUpPDFA_1::checkAnnotations(QXPDFEditPage*) { return 0; }

// Levels 2 and 3.
int QXPDFFixdUpPDFA_2::checkPage(QXPDFObject* page) { return QXPDFFixdUpPDF::checkPage(page); }
int QXPDFFixdUpPDFA_2::checkFormGroup(QXPDFObject* form) { return QXPDFFixdUpPDF::checkFormGroup(form); }
bool QXPDFFixdUpPDFA_2::mustReplaceImageFilter(QXPDFObject* filter) {
    return QXPDFFixdUpPDF::mustReplaceImageFilter(filter);
}
// This function and the next have empty bodies of their own, unlike their neighbours. Work added
// to the versions in QXPDFFixdUpPDF does not run through these until a call is put in.
void QXPDFFixdUpPDFA_2::reportMissingResources() {}
void QXPDFFixdUpPDFA_2::reportInheritedResources() {}
int QXPDFFixdUpPDFA_2::checkExtGStateDictionary(QXPDFObject* extGState) {
    return QXPDFFixdUpPDF::checkExtGStateDictionary(extGState);
}
int QXPDFFixdUpPDFA_2::checkHalftone(QXPDFObject* extGState) { return QXPDFFixdUpPDF::checkHalftone(extGState); }
// The context goes on as the same pointer, so whatever the base version writes to it is seen by
// the caller too.
int QXPDFFixdUpPDFA_2::checkDeviceNColorants(QXPDFObject* colorSpace, QXPDFEditColor* colour, ContentContext* context) {
    return QXPDFFixdUpPDF::checkDeviceNColorants(colorSpace, colour, context);
}
int QXPDFFixdUpPDFA_2::checkDeviceNColorSpace(QXPDFObject* colorSpace) {
    return QXPDFFixdUpPDF::checkDeviceNColorSpace(colorSpace);
}
// All four arguments pass through unchanged, the name by reference, so it has to live until the
// call returns.
int QXPDFFixdUpPDFA_2::checkSeparation(QXPDFObject* colorSpace, QXPDFEditColor* colour, ContentContext* context,
                                       const QXPDFNS::QXPDFName& resourceName) {
    return QXPDFFixdUpPDF::checkSeparation(colorSpace, colour, context, resourceName);
}
int QXPDFFixdUpPDFA_2::checkExtGStateUse(QXPDFEditElement* element, QXPDFEditGraphicState* state,
                                         QXPDFEditExtGState* extGState) {
    return QXPDFFixdUpPDF::checkExtGStateUse(element, state, extGState);
}
void QXPDFFixdUpPDFA_2::noteTransparencyUse(QXPDFEditElement* element) { QXPDFFixdUpPDF::noteTransparencyUse(element); }
int QXPDFFixdUpPDFA_2::checkType0Font(QXPDFEditFont* font, QXPDFEditTextItem* item) {
    return QXPDFFixdUpPDF::checkType0Font(font, item);
}
int QXPDFFixdUpPDFA_2::checkType1Font(QXPDFEditFont* font, QXPDFEditTextItem* item) {
    return QXPDFFixdUpPDF::checkType1Font(font, item);
}
// As at level 1, the 0 is given here directly and becomes processPage's result.
int QXPDFFixdUpPDFA_2::checkAnnotations(QXPDFEditPage*) { return 0; }

// The text-to-Unicode rule of the A and U levels; the B levels have none.
void QXPDFFixdUpPDFA_1B::checkUnicode(QXPDFEditTextItem*) {}
void QXPDFFixdUpPDFA_1A::checkUnicode(QXPDFEditTextItem* item) { QXPDFFixdUpPDF::checkUnicode(item); }
void QXPDFFixdUpPDFA_2B::checkUnicode(QXPDFEditTextItem*) {}
void QXPDFFixdUpPDFA_2A::checkUnicode(QXPDFEditTextItem* item) { QXPDFFixdUpPDF::checkUnicode(item); }
// The U level takes the same shared rule as the A level, so a change to that rule affects both.
void QXPDFFixdUpPDFA_2U::checkUnicode(QXPDFEditTextItem* item) { QXPDFFixdUpPDF::checkUnicode(item); }
void QXPDFFixdUpPDFA_3B::checkUnicode(QXPDFEditTextItem*) {}
void QXPDFFixdUpPDFA_3A::checkUnicode(QXPDFEditTextItem* item) { QXPDFFixdUpPDF::checkUnicode(item); }
void QXPDFFixdUpPDFA_3U::checkUnicode(QXPDFEditTextItem* item) { QXPDFFixdUpPDF::checkUnicode(item); }

} // namespace QXPDFFixUpNS
