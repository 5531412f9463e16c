/*
 * Adds one page that paints a blue rectangle, then an image over exactly the same area, and last a
 * line of black text, so the text lies on top.
 */
#include "testsupport/PictureOverWords.h"

#include <sstream>

namespace testsupport {

void addPictureOverWords(PdfBuilder& builder, const PictureOverWords& page) {
    Resources resources;
    resources.xobject("Huge", declaredImage(builder, page.kind, page.side, page.side));
    resources.font("FW", builder.font(StandardFont{.baseFont = "Helvetica"}));
    const double x = page.pictureLeft(), w = page.pictureRight() - x;
    // The page struct measures down from the top edge, PDF up from the bottom: height 800 and
    // pictureBottom 300 give y = 500.
    const double y = page.height - page.pictureBottom(), h = page.pictureBottom() - page.pictureTop();
    std::ostringstream content;
    content << "0 0 1 rg " << x << ' ' << y << ' ' << w << ' ' << h << " re f q " << w << " 0 0 " << h << ' ' << x << ' '
            << y << " cm /Huge Do Q 0 g BT /FW " << page.fontSize << " Tf " << page.wordsLeft() << ' '
            << page.height - page.baseline() << " Td (" << page.words << ") Tj ET";
    builder.addPage({.mediaBox = Rect{0, 0, page.width, page.height}, .contents = {content.str()}, .resources = resources});
}

} // namespace testsupport
