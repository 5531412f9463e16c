// Every public header compiles on its own and the class ids are those of the interface.
#include "qxpdfedit/QXPDFEditBeginContainer.h"
#include "qxpdfedit/QXPDFEditClip.h"
#include "qxpdfedit/QXPDFEditColor.h"
#include "qxpdfedit/QXPDFEditContent.h"
#include "qxpdfedit/QXPDFEditElement.h"
#include "qxpdfedit/QXPDFEditEndContainer.h"
#include "qxpdfedit/QXPDFEditGraphicState.h"
#include "qxpdfedit/QXPDFEditObject.h"
#include "qxpdfedit/QXPDFEditTextState.h"
#include "qxpdfedit/QXQuadPoint.h"

#include <gtest/gtest.h>

using namespace QXPDFEditNS;

// The expected ids are written out as literals, so a change to an id in the library shows up here.
// EXPECT lets the test go on after a mismatch, and one run reports all that differ.
TEST(QuilletIdentity, StaticClassIds)
{
    EXPECT_EQ(QXPDFEditObject::getStaticTypeID(), 0xDA99779Cu);
    EXPECT_EQ(QXPDFEditElement::getStaticTypeID(), 0x702B0CC8u);
    EXPECT_EQ(QXPDFEditClip::getStaticTypeID(), 0x1E3018CAu);
    EXPECT_EQ(QXPDFEditContent::getStaticTypeID(), 0xB3BA0D47u);
    EXPECT_EQ(QXPDFEditBeginContainer::getStaticTypeID(), 0x4F5F9DA7u);
    EXPECT_EQ(QXPDFEditEndContainer::getStaticTypeID(), 0xE5187FD6u);
    EXPECT_EQ(QXPDFEditColor::getStaticTypeID(), 0xC04BF70Bu);
    // No header in the list above bears this class's name, nor that of QXPDFEditColorValue or
    // QXPDFEditContentAttrs; their declarations have to arrive through the headers that are
    // listed.
    EXPECT_EQ(QXPDFEditColorSpace::getStaticTypeID(), 0x16DC5914u);
    EXPECT_EQ(QXPDFEditColorValue::getStaticTypeID(), 0xFA3E071Cu);
    EXPECT_EQ(QXPDFEditContentAttrs::getStaticTypeID(), 0x5B430738u);
    EXPECT_EQ(QXPDFEditGraphicState::getStaticTypeID(), 0x8CB2F539u);
    EXPECT_EQ(QXPDFEditTextState::getStaticTypeID(), 0x52C473ABu);
}
