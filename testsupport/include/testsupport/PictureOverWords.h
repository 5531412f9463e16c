// A page whose upper part shows a picture declaring more pixels than any page image holds, over a
// blue box, with words below it: a drawing of the page that leaves the picture out shows the blue
// box where the picture was, and the words.
#pragma once

#include "testsupport_export.h"

#include <string>

#include "testsupport/DeclaredImages.h"
#include "testsupport/PdfBuilder.h"

namespace testsupport {

struct PictureOverWords {
    double width = 595, height = 842; // the page, points
    DeclaredKind kind = DeclaredKind::Jpeg;
    int side = 20000; // the pixels the picture declares on a side
    std::string words = "Harbour lights";
    double fontSize = 48; // Helvetica, black

    // Where they stand, points from the page's top left: the picture (and the box under it) from
    // a tenth of the width to nine tenths, and from a twentieth of the height to half; the
    // words' baseline at four fifths of the height, from a tenth of the width.
    double pictureLeft() const { return width / 10; }
    double pictureRight() const { return width * 9 / 10; }
    double pictureTop() const { return height / 20; }
    double pictureBottom() const { return height / 2; }
    double wordsLeft() const { return width / 10; }
    double baseline() const { return height * 4 / 5; }
};

// Adds the page, with the picture and the font as resources of its own.
TESTSUPPORT_EXPORT void addPictureOverWords(PdfBuilder& builder, const PictureOverWords& page = {});

} // namespace testsupport
