// Walks over a page's editable content, into marked-content containers and form XObjects:
// the page tests, the rectangles of old text and the removal of old content.
#pragma once

#include <vector>

#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFPage.h"
#include "qxpdf/QXPDFTypes.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditElement.h"

namespace QXOCRIRISNS {

namespace ContentWalk {

// Every element draws only images (containers and forms judged by what they hold; an element
// under a clip of its own fails; marked-content points, paths, PostScript, shadings and text
// fail).
bool isOnlyImageContent(QXPDFEditNS::QXPDFEditContent& content);
// No text of the content is drawn visibly (render mode 3 everywhere).
bool isTextInvisibleContent(QXPDFEditNS::QXPDFEditContent& content);
// The rectangles of every text item, appended in content order.
void collectTextRects(QXPDFEditNS::QXPDFEditContent& content, std::vector<QXPDFNS::QXPDFRect>& rects);

enum Kinds : unsigned {
    RemoveImages = 1,
    RemoveLines = 2,
    RemoveText = 4
};

// Deletes the elements of the kinds (images and shadings; paths; text) from the content and
// from the containers and forms it holds. A form that loses elements is first copied under a
// new resource name of the page (or enclosing form), so pages sharing the form keep theirs; the
// copy takes effect when the content is set back. Returns how many elements went.
int removeKinds(QXPDFEditNS::QXPDFEditContent& content, unsigned kinds);
// How many elements of the kinds the content holds, containers and forms included.
int countKinds(QXPDFEditNS::QXPDFEditContent& content, unsigned kinds);

} // namespace ContentWalk
} // namespace QXOCRIRISNS
