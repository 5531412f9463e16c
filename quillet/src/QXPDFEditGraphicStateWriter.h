// Turns graphics-state fields into operator text: the line of w J j M d operators, and gs
// operators with their ExtGState dictionaries entered into the written content's resources.
#pragma once

#include <vector>

#include "qxcommon/QXName.h"
#include "qxpdf/QXPDFContent.h"

namespace QXPDFEditNS {

class QXPDFEditGraphicStateImpl;
class QXPDFEditColor;

namespace GraphicStateWriter {

// One line with the present operators of w J j M d (in this order) among the mask's bits.
void writeLineFields(QXPDFNS::QXPDFContent& out, const QXPDFEditGraphicStateImpl& state, unsigned mask);

// For each name, in order: enters the state's ExtGState of that name into out's resources and
// appends gs with the name under which it was entered. An ExtGState whose values still match
// the dictionary it was read from is entered as that dictionary; one a caller changed (or made)
// as a new dictionary with its values, so the gs always refers to what the state holds.
void writeExtGStates(QXPDFNS::QXPDFContent& out, const QXPDFEditGraphicStateImpl& state,
                     const std::vector<QXCommonNS::QXName>& names);

} // namespace GraphicStateWriter

// A black DeviceGray colour with its component and PDF colour.
QXCommonNS::QXPtr<QXPDFEditColor> makeBlackColor();

} // namespace QXPDFEditNS
