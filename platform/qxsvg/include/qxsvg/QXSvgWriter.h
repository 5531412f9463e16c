// Writes one SVG 1.1 drawing: paths, rectangles, images and text, in groups that carry
// transforms, opacity and clipping paths. User units are points: the root element is
// width × height points with the view box (0, 0, width, height), y growing downwards.
//
//   QXSvgWriter w;
//   w.open(path, 200, 100);
//   w.pushState();
//   QXSvgPath clip; clip.rect(0, 0, 100, 100);
//   w.clip(clip, QXSvgFillRule::NonZero);
//   w.drawPath(shape, QXSvgPaint::filled(0xff0000));
//   w.popState();
//   w.finish();
//
// A file target is written beside the target under a temporary name and renamed over it by
// finish(); a writer destroyed or failed before that leaves the target as it was. Every call
// answers false once anything failed (bad input such as a non-finite number included), and
// errorMessage() says what failed first.
#pragma once

#include "qxsvg_export.h"

#include <filesystem>
#include <memory>
#include <unordered_map>
#include <ostream>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "qxsvg/QXSvgImage.h"
#include "qxsvg/QXSvgPaint.h"
#include "qxsvg/QXSvgPath.h"

namespace QXSvgNS {

// A placement matrix [a b c d e f]: (x, y) -> (a x + c y + e, b x + d y + f).
struct QXSVG_EXPORT QXSvgMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

class QXSVG_EXPORT QXSvgWriter {
public:
    QXSvgWriter();
    ~QXSvgWriter();
    QXSvgWriter(const QXSvgWriter&) = delete;
    QXSvgWriter& operator=(const QXSvgWriter&) = delete;

    // Name written into a comment at the top of the file; set before open.
    void setGenerator(const std::string& utf8Name) { m_generator = utf8Name; }

    // Starts the drawing. Sizes must be finite and positive. Only one open per writer.
    bool open(const std::filesystem::path& target, double width, double height);
    bool open(std::ostream& out, double width, double height);
    // A drawing that is checked call by call as a written one would be (the same calls fail)
    // but goes nowhere: for a caller that needs to know the drawing can be made, not its file.
    bool openUnwritten(double width, double height);

    // Groups. beginGroup opens a g element with a transform (left out when identity) and an
    // opacity (left out when 1); endGroup closes the innermost group.
    bool beginGroup(const QXSvgMatrix& transform = {}, double opacity = 1);
    bool endGroup();
    // A state level: popState closes every group, clipped ones included, opened since the
    // matching pushState.
    bool pushState();
    bool popState();

    // Narrows what is drawn from here to the end of the current state level to the inside of
    // path under rule; clips made in turn intersect. The path is in the current user units.
    // Equal paths under equal rules are defined once in the file and referred to again.
    bool clip(const QXSvgPath& path, QXSvgFillRule rule);
    // The two halves of clip(): defineClip writes the clipping path (once per distinct path
    // and rule) and gives its id, empty on failure; clipWith opens a group clipped by a
    // defined id, closed by endGroup or popState like any group.
    std::string defineClip(const QXSvgPath& path, QXSvgFillRule rule);
    bool clipWith(const std::string& id);

    bool drawPath(const QXSvgPath& path, const QXSvgPaint& paint);
    bool drawRect(double x, double y, double w, double h, const QXSvgPaint& paint);

    // The image fills the rectangle (x, y, w, h) exactly (no aspect ratio kept). The bytes
    // are embedded; their format is taken from the bytes when they show one, else the given
    // one; unknown bytes are refused.
    bool drawEmbeddedImage(double x, double y, double w, double h, const unsigned char* data, size_t size,
                           QXSvgImageFormat format = QXSvgImageFormat::Unknown);
    // A file in the SVG file's folder (or below it), by relative UTF-8 name; names that could
    // leave that folder are refused.
    bool drawLinkedImage(double x, double y, double w, double h, const std::string& utf8Name);

    // Text with its baseline starting at (x, y); spaces are kept as they are.
    bool drawText(double x, double y, const icu::UnicodeString& text, const QXSvgTextStyle& style);

    // Closes what is open and completes the output (the file replaces its target). False
    // when anything failed; a file target is then left untouched.
    bool finish();

    bool hasError() const { return !m_error.empty(); }
    const std::string& errorMessage() const { return m_error; }

private:
    class Impl;
    bool start(double width, double height);
    bool fail(const std::string& message);
    bool ready();
    bool writeImage(double x, double y, double w, double h, const std::string& href);

    std::unique_ptr<Impl> m_impl;
    std::string m_generator;
    std::string m_error;
    bool m_opened = false;
    bool m_finished = false;
    bool m_unwritten = false;
    std::vector<int> m_states; // group depth at each pushState
    int m_depth = 0;           // open g elements
    int m_clipCounter = 0;
    std::unordered_map<std::string, std::string> m_clipIds; // rule and path data -> id
};

} // namespace QXSvgNS
