// Page-content records of the page walker.
//
// The walker hands out one plain record per text run, painted path or image, plus the
// document-level records (information, article threads, outline entries). The layout
// analyser and the EMF writer read them in place and copy what they keep, so the records are
// plain value classes: no base classes, no virtual functions, copied member by member.
//
// Page coordinates are points in the walker's page space: origin at the top-left corner of
// the page's target box, x to the right, y downwards, the page's /Rotate applied.
#pragma once

#include "pathwen_export.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include <qxcommon/QXColor.h>

// What LoadContents found.
enum ContentType : int32_t {
    QXPW_ContentEnd = 0,     // end of the page's content
    QXPW_ContentText = 1,    // a text run is ready (GetText)
    QXPW_ContentGraphic = 2, // a painted path is ready (GetGraphic)
    QXPW_ContentImage = 3,   // an image is ready (GetImage)
    QXPW_ContentForm = 100,  // the walk entered a form XObject; no record is ready
};

// The page box that defines the page space. Any value other than 1, 3, 4 and 5 means the
// crop box (2 in practice, 0 before any choice).
enum TargetBoxType : int32_t {
    QXPW_BoxDefault = 0,
    QXPW_MediaBox = 1,
    QXPW_CropBox = 2,
    QXPW_TrimBox = 3,
    QXPW_BleedBox = 4,
    QXPW_ArtBox = 5,
};

// How a path is painted. The walker writes 9, 13, 14, 15 and 17 (and 0 for paths that are
// never handed out); readers accept the others as well.
enum CQXPW_PaintType : int32_t {
    QXPW_PaintNone = 0,               // n, W, W*
    QXPW_PaintStroke = 9,             // S, s
    QXPW_PaintCloseStroke = 10,       // stroke after closing the figure
    QXPW_PaintNoPaint = 11,           // draws nothing
    QXPW_PaintNoPaintClosed = 12,     // draws nothing
    QXPW_PaintFill = 13,              // f, F (nonzero)
    QXPW_PaintEOFill = 14,            // f*
    QXPW_PaintFillStroke = 15,        // B, b (nonzero)
    QXPW_PaintCloseFillStroke = 16,   // fill and stroke after closing the figure
    QXPW_PaintEOFillStroke = 17,      // B*, b*
    QXPW_PaintCloseEOFillStroke = 18, // even-odd fill and stroke after closing the figure
    QXPW_PaintFillOther = 19,         // counted as a fill by the analyser's fill tests
};

// Segment kinds of CQXPW_Operator::kind.
enum CQXPW_OperatorKind : int32_t {
    QXPW_OpLineTo = 1,    // point 1: end point
    QXPW_OpRectangle = 2, // point 1: origin corner; point 2: size vector (corner 2 = p1 + p2)
    QXPW_OpCurveTo = 3,   // points 1, 2: control points; point 3: end point
    QXPW_OpCurveV = 4,    // point 1: control point, point 2: end point (first control = current)
    QXPW_OpCurveY = 5,    // point 1: control point, point 2: end point (last control = end)
    QXPW_OpMoveTo = 6,    // point 1: the new current point
    QXPW_OpClose = 7,     // close the subpath; no points
};

// CQXPW_Clipping::kind
enum CQXPW_ClipKind : int32_t {
    QXPW_ClipNonZero = 1, // W
    QXPW_ClipEvenOdd = 2, // W*
};

// CQXPW_Image::imageKind: the encoding of the image bytes.
enum CQXPW_ImageKind : int32_t {
    QXPW_ImageOther = 0,
    QXPW_ImageBMP = 1,
    QXPW_ImagePNG = 2,
    QXPW_ImageJPEG = 4,
};

// The graphics state in force when an item was painted.
class PATHWEN_EXPORT CQXPW_GraphicState {
public:
    double lineWidth = 0;          // page units
    std::vector<double> dashArray; // user-space dash lengths; empty for a solid line
    QXCommonNS::QXColor strokeColor;
    QXCommonNS::QXColor fillColor;
    int32_t lineCap = 0;
    int32_t lineJoin = 0;
    bool fillIsPattern = false;

    bool operator==(const CQXPW_GraphicState&) const = default;
};

// One path segment, in page coordinates.
class PATHWEN_EXPORT CQXPW_Operator {
public:
    int32_t reserved = 0;
    int32_t kind = 0;       // CQXPW_OperatorKind
    int32_t pointCount = 0; // meaningful points (the analyser keeps marks above the low byte)
    double x1 = 0, y1 = 0;
    double x2 = 0, y2 = 0;
    double x3 = 0, y3 = 0;
    double x4 = 0, y4 = 0;

    bool operator==(const CQXPW_Operator&) const = default;
};

// One clipping path. A list of clippings is the intersection of its members, in order.
class PATHWEN_EXPORT CQXPW_Clipping {
public:
    int32_t kind = 0; // CQXPW_ClipKind
    std::vector<CQXPW_Operator> path;

    bool operator==(const CQXPW_Clipping&) const = default;
};

// The clipping paths in force, outermost first: a list read like a vector. Paths nest and
// unnest with the graphics state, and every item painted under them carries the whole list,
// so the list is persistent: adding a path makes a new list that shares the old one, and
// copying a list copies a pointer. Items under thousands of nested clips therefore cost no
// more than their own paths, and the clips once each.
class PATHWEN_EXPORT CQXPW_ClipList {
    struct Node;

public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CQXPW_Clipping;
        using difference_type = std::ptrdiff_t;
        using pointer = const CQXPW_Clipping*;
        using reference = const CQXPW_Clipping&;

        const_iterator() = default;
        reference operator*() const { return **m_at; }
        pointer operator->() const { return *m_at; }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator t = *this;
            ++m_at;
            return t;
        }
        const_iterator& operator--() {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator t = *this;
            --m_at;
            return t;
        }
        const_iterator& operator+=(difference_type n) {
            m_at += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_at - b.m_at; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_at <=> b.m_at; }

    private:
        friend class CQXPW_ClipList;
        explicit const_iterator(const CQXPW_Clipping* const* at) : m_at(at) {}
        const CQXPW_Clipping* const* m_at = nullptr;
    };
    using iterator = const_iterator;
    using value_type = CQXPW_Clipping;
    using size_type = size_t;

    CQXPW_ClipList() = default;
    CQXPW_ClipList(std::initializer_list<CQXPW_Clipping> clips) { assign(clips.begin(), clips.end()); }
    CQXPW_ClipList(const std::vector<CQXPW_Clipping>& clips) { assign(clips.begin(), clips.end()); }
    template <class It>
    CQXPW_ClipList(It first, It last) { assign(first, last); }

    template <class It>
    void assign(It first, It last) {
        clear();
        for (; first != last; ++first)
            push_back(*first);
    }
    // Adds a path inside the others: a new list sharing this one's paths.
    void push_back(CQXPW_Clipping clip);
    void clear() { m_last.reset(); }
    // Keeps the first count paths (fewer: nothing changes).
    void truncate(size_t count);

    size_t size() const;
    bool empty() const { return !m_last; }
    const_iterator begin() const { return const_iterator(flat().data()); }
    const_iterator end() const { return const_iterator(flat().data() + size()); }
    const CQXPW_Clipping& operator[](size_t i) const { return *flat()[i]; }
    const CQXPW_Clipping& front() const { return *flat().front(); }
    const CQXPW_Clipping& back() const;
    std::vector<CQXPW_Clipping> toVector() const { return std::vector<CQXPW_Clipping>(begin(), end()); }

    bool operator==(const CQXPW_ClipList& other) const;
    bool operator==(const std::vector<CQXPW_Clipping>& other) const;

private:
    // The paths from the outermost one, made once per list end and shared by its copies.
    const std::vector<const CQXPW_Clipping*>& flat() const;

    std::shared_ptr<const Node> m_last;
};

struct CQXPW_ClipList::Node {
    CQXPW_Clipping clip;
    std::shared_ptr<const Node> parent;
    size_t depth = 1;
    // The list that ends here, outermost first; made the first time it is read.
    mutable std::vector<const CQXPW_Clipping*> flat;

    Node(CQXPW_Clipping c, std::shared_ptr<const Node> p)
        : clip(std::move(c)), parent(std::move(p)), depth(parent ? parent->depth + 1 : 1) {
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Unlinks the chain it alone holds one node at a time: a list of a million paths must not
    // be freed by a million nested calls.
    ~Node() {
        std::shared_ptr<const Node> next = std::move(parent);
        while (next && next.use_count() == 1) {
            std::shared_ptr<const Node> after = std::move(const_cast<Node&>(*next).parent);
            next = std::move(after);
        }
    }
};

inline void CQXPW_ClipList::push_back(CQXPW_Clipping clip) {
    m_last = std::make_shared<Node>(std::move(clip), std::move(m_last));
}

inline void CQXPW_ClipList::truncate(size_t count) {
    if (count == 0) {
        m_last.reset();
        return;
    }
    std::shared_ptr<const Node> at = m_last;
    while (at && at->depth > count)
        at = at->parent;
    m_last = std::move(at);
}

inline size_t CQXPW_ClipList::size() const {
    return m_last ? m_last->depth : 0;
}

inline const CQXPW_Clipping& CQXPW_ClipList::back() const {
    return m_last->clip;
}

inline const std::vector<const CQXPW_Clipping*>& CQXPW_ClipList::flat() const {
    static const std::vector<const CQXPW_Clipping*> none;
    if (!m_last)
        return none;
    std::vector<const CQXPW_Clipping*>& flat = m_last->flat;
    if (flat.size() != m_last->depth) {
        flat.assign(m_last->depth, nullptr);
        size_t i = m_last->depth;
        for (const Node* n = m_last.get(); n; n = n->parent.get())
            flat[--i] = &n->clip;
    }
    return flat;
}

inline bool CQXPW_ClipList::operator==(const CQXPW_ClipList& other) const {
    if (m_last == other.m_last)
        return true;
    if (size() != other.size())
        return false;
    // Compared from the innermost path out; a shared part is equal as a whole.
    const Node* a = m_last.get();
    const Node* b = other.m_last.get();
    for (; a && b && a != b; a = a->parent.get(), b = b->parent.get())
        if (!(a->clip == b->clip))
            return false;
    return true;
}

inline bool CQXPW_ClipList::operator==(const std::vector<CQXPW_Clipping>& other) const {
    return size() == other.size() && std::equal(begin(), end(), other.begin());
}

// A PDF matrix [a b c d e f]: (x, y) -> (a·x + c·y + e, b·x + d·y + f).
class PATHWEN_EXPORT CQXPW_TransMatrix {
public:
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;

    bool operator==(const CQXPW_TransMatrix&) const = default;
};

// A painted path.
class PATHWEN_EXPORT CQXPW_Graphic {
public:
    int32_t pageNo = 0;    // as passed to BeginPage
    int32_t formObjNo = 0; // form XObject that produced the item; -1 for the page's content
    int32_t opeNo = 0;     // running number of the painting operator in its content stream
    CQXPW_GraphicState state;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // bounds of the path
    std::vector<CQXPW_Operator> path;
    int32_t paintType = 0; // CQXPW_PaintType
    CQXPW_ClipList clips;
};

// An image (image XObject or inline image).
class PATHWEN_EXPORT CQXPW_Image {
public:
    int32_t pageNo = 0;
    int32_t formObjNo = 0;
    int32_t opeNo = 0;
    int32_t imageKind = 0; // CQXPW_ImageKind
    CQXPW_GraphicState state;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;                 // bounds of the mapped unit square
    double diagX0 = 0, diagY0 = 0, diagX1 = 0, diagY1 = 0; // bounds of (0,0) and (1,1) alone
    CQXPW_TransMatrix matrix;                              // CTM times the page rotation, before the shift to the box corner
    int32_t dataSize = 0;
    const unsigned char* data = nullptr; // not owned; valid until the next walker call
    int32_t width = 0;                   // pixels; 0 for inline images
    int32_t height = 0;                  // pixels; 0 for inline images
    int32_t objectNo = 0;                // image XObject's object number; -1 for an inline image
    CQXPW_ClipList clips;
    int32_t colorSpace = 0; // the PDF layer's name value of the colour space; 0 for inline images
};

// Text parameters of a run, in page units.
class PATHWEN_EXPORT CQXPW_TextState {
public:
    double charSpacing = 0;
    double wordSpacing = 0;
    double fontWidthSize = 1.0;
    double leading = 0;
    icu::UnicodeString fontResourceName;
};

// The font of a run.
class PATHWEN_EXPORT CQXPW_FontInfo {
public:
    icu::UnicodeString fontName;   // subset prefix removed
    icu::UnicodeString familyName; // subset prefix removed
    icu::UnicodeString encoding;
    icu::UnicodeString cidRegistry; // descendant CID font of a Type0 font; else empty
    icu::UnicodeString cidOrdering;
    uint32_t flags = 0;
    int32_t weight = 0;
    bool vertical = false;
    double italicAngle = 0;
    double ascent = 1000.0; // glyph space
    double descent = 0;
    float bboxX0 = 0, bboxY0 = 0, bboxX1 = 0, bboxY1 = 0; // glyph space
};

// One text run: the text shown by one text-showing operator.
class PATHWEN_EXPORT CQXPW_Text {
public:
    int32_t pageNo = 0;
    int32_t formObjNo = 0;
    int32_t opeNo = 0;
    CQXPW_GraphicState state;
    CQXPW_TextState textState;
    double fontSize = 10.5;
    int32_t renderMode = 0; // Tr: 0 fill ... 3 invisible ... 7
    double rise = 0;
    CQXPW_FontInfo fontInfo;
    int32_t fontKey = -1; // the analyser keeps its own font key here
    bool boldByRendering = false;
    bool oblique = false;
    double totalWidth = 0;
    std::vector<double> glyphOffsets; // one per character code, the first 0
    std::vector<uint8_t> charCounts;  // UTF-16 units each character code contributes to text
    std::string bytes;                // the shown character codes, undecoded
    icu::UnicodeString text;
    double originX = 0; // start of the baseline, rise included
    double originY = 0;
    int32_t angle = 0; // direction of the run's x axis, whole degrees
    int32_t textObjectNo = 0;
    bool shownByTJ = false;
    int32_t codesWithoutUnicode = 0; // character codes the font gives no Unicode value ('?' in text)
    CQXPW_ClipList clips;            // only in clipping-text mode
};

// The document information dictionary.
class PATHWEN_EXPORT CQXPW_DocInfo {
public:
    icu::UnicodeString title;
    icu::UnicodeString author;
    icu::UnicodeString subject;
    icu::UnicodeString keywords;
    icu::UnicodeString creator;
    icu::UnicodeString producer;
    icu::UnicodeString creationDate; // XMP date form
    icu::UnicodeString modDate;      // XMP date form
    icu::UnicodeString trapped;      // the name's text
};

// One bead of an article thread: its page and rectangle (points, y down from the top of
// that page's media box).
class PATHWEN_EXPORT CQXPW_Bead {
public:
    int32_t pageNo = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// One article thread.
class PATHWEN_EXPORT CQXPW_Thread {
public:
    int32_t threadNo = 0;
    int32_t beadCount = 0;
    std::vector<CQXPW_Bead> beads;
    icu::UnicodeString title;
    icu::UnicodeString author;
    icu::UnicodeString subject;
    icu::UnicodeString keywords;
    icu::UnicodeString creator;
    icu::UnicodeString creationDate;
    icu::UnicodeString modDate;
};

// One entry of the outline table. Index 0 is the outline root, so 0 in the link fields
// means "none".
class PATHWEN_EXPORT CQXPW_Outline {
public:
    int32_t outlineId = 0;
    int32_t childCount = 0;
    int32_t firstChild = 0;
    int32_t lastChild = 0;
    int32_t parent = 0;
    int32_t previous = 0;
    int32_t next = 0;
    icu::UnicodeString title;
    icu::UnicodeString destType; // "XYZ", "Fit", "FitB", "FitH", "FitBH", "FitV", "FitBV", "FitR"
    icu::UnicodeString uri;      // GoToR: the target file's locator
    int32_t destPageNo = 0;      // 0 when the destination names no page
    double left = 0;
    double right = 0;  // FitR only
    double top = 0;    // H - y, never below 0
    double bottom = 0; // FitR only
};
