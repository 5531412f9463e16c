/*
 * Stores a size as property 1 for cx and property 2 for cy, then endId; on reading, other ids are
 * refused with false.
 */
#include "brasken/CRVSize.h"

#include "brasken/CRVArchive.h"

void CRVSize::Serialize(CRVArchive& ar) {
    if (ar.IsStoring()) {
        ar << (unsigned short)1;
        cx.Serialize(ar);
        ar << (unsigned short)2;
        cy.Serialize(ar);
        ar << CRVArchive::endId;
        return;
    }
    ar.ReadProperties([&](unsigned short id) {
        if (id == 1) cx.Serialize(ar);
        else if (id == 2) cy.Serialize(ar);
        else return false;
        return true;
    });
}
