/*
 * Walks the page's content once and gathers, for each XObject name, the union of the boxes it is
 * drawn at; a second pass then points each name whose union lies apart from keep at a blank copy.
 * Judging has to wait for the end of the content, since a later draw may show a picture that an
 * earlier one did not. The returns of 0 come before the first change, so a page given up on keeps
 * its entries.
 */
#include "PictureCulling.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "qxpdf/QXPDFLib.h"

namespace QXRenderNS {

using namespace QXPDFNS;
using QXCommonNS::QXPtr;

namespace {

struct Use {
    // Inside out on purpose: the first corner replaces all four sides, where a box starting at 0
    // would pull the origin into the union.
    UserRect box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    long long pixels = 0;
};

// The unit square through the matrix, added to box.
void addSquare(const QXCommonNS::QXTransMatrix& m, UserRect& box) {
    // Two opposite corners are not enough for a turned picture: at 45 degrees (0,0) and (1,1) land
    // on the same x, and the other two give the width.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
        const auto p = m.translateD(x, y);
        box.x1 = std::min(box.x1, p.x);
        box.y1 = std::min(box.y1, p.y);
        box.x2 = std::max(box.x2, p.x);
        box.y2 = std::max(box.y2, p.y);
    }
}

// Strict comparisons: boxes that share an edge are not apart, so such a picture is kept.
bool apart(const UserRect& a, const UserRect& b) { return a.x2 < b.x1 || b.x2 < a.x1 || a.y2 < b.y1 || b.y2 < a.y1; }

bool blank(QXPDFObject& image) {
    // These entries describe the old samples; a Decode of [1 0] left behind, for one, would turn
    // the white byte black.
    static const char* const kGone[] = {"SMask", "Mask", "Decode", "ImageMask", "SMaskInData", "Alternates", "Intent"};
    for (const char* key : kGone) image.eraseEntry(QXPDFName(key));
    return image.setKey(QXPDFName("Width"), *QXPDFObject::newInteger(1)) &&
           image.setKey(QXPDFName("Height"), *QXPDFObject::newInteger(1)) &&
           image.setKey(QXPDFName("BitsPerComponent"), *QXPDFObject::newInteger(8)) &&
           image.setKey(QXPDFName("ColorSpace"), *QXPDFObject::newName(QXPDFName("DeviceGray"))) &&
           image.setStreamData(std::string_view("\xFF", 1));
}

} // namespace

long long blankPicturesOutside(QXPDF& pdf, const UserRect& keep) {
    QXPtr<QXPDFPage> page = pdf.getPage(1);
    if (!page) return 0;
    QXPtr<QXPDFObject> resources = page->getResource();
    QXPtr<QXPDFObject> xobjects = resources ? pdf.lookupDictionary(*resources, QXPDFName("XObject")) : nullptr;
    if (!xobjects) return 0;
    // A Type 3 glyph without resources of its own draws with the page's.
    if (QXPtr<QXPDFObject> fonts = pdf.lookupDictionary(*resources, QXPDFName("Font")))
        for (const QXPDFName& name : fonts->getKeys())
            if (QXPtr<QXPDFObject> font = pdf.lookupDictionary(*fonts, name))
                if (QXPtr<QXPDFObject> subtype = font->getKey(QXPDFName("Subtype")); subtype && subtype->unparse() == "/Type3")
                    return 0;
    QXPtr<QXPDFContent> content = page->beginContent();
    if (!content) return 0;
    std::map<std::string, Use> uses; // by resource name
    while (QXPtr<QXPDFOperator> op = content->nextOperator(OC_All)) {
        if (op->isCategory(OC_XObjectForm)) return 0;
        const QXPDFNameEnum e = op->getOperatorEnum();
        if ((e == QXPDFNameEnum::BDC || e == QXPDFNameEnum::DP) && op->getNameOperand(0) == QXPDFName("OC")) return 0;
        QXPtr<QXPDFOperatorXObjectImage> image = op;
        if (!image) continue;
        // Keyed by name because the replacement is made by name: one picture under two names is
        // judged for each.
        Use& use = uses[image->getXObjectName().getText()];
        addSquare(content->getGraphicState()->getCTM(), use.box);
        use.pixels = std::max(use.pixels, (long long)image->getWidth() * image->getHeight());
    }
    long long blanked = 0;
    for (const auto& [name, use] : uses) {
        if (!apart(use.box, keep)) continue;
        // The page's entry goes to a blank copy: whatever else draws the picture keeps it.
        QXPtr<QXPDFObject> image = pdf.lookupDictionary(*xobjects, QXPDFName(name));
        QXPtr<QXPDFObject> copy = image && image->isStream() ? image->clone() : nullptr;
        if (copy && blank(*copy) && xobjects->setKey(QXPDFName(name), *copy)) blanked += use.pixels;
    }
    return blanked;
}

} // namespace QXRenderNS
