/*
 * Loads frames and the text inside them: a frame holds paragraphs and one table, a paragraph holds
 * lines, and a line holds runs as well as inline frames. That last link closes a loop, so parsing
 * and copying recurse on the call stack as deep as the frames are nested. Runs are the leaves;
 * they keep their text and style id as std::u16string and convert from and to ICU strings on the
 * way in and out.
 */
#include "lorvex/QxpFrame.h"

#include "AttributeReaders.h"
#include "ModelSupport.h"

namespace QXPDFXMLReaderNS {

// Assignment builds the whole copy before replacing anything, so a source that lies inside
// the target's own subtree (an inline frame of one of its lines) stays valid while it is read.

namespace {

// The length is passed because an ICU buffer need not end in a zero; it also keeps zero units
// inside the text.
std::u16string Units(const icu::UnicodeString& s) {
    return std::u16string(s.getBuffer(), static_cast<size_t>(s.length()));
}

icu::UnicodeString Text(const std::u16string& s) {
    return icu::UnicodeString(s.data(), static_cast<int32_t>(s.size()));
}

} // namespace

// The default name is supplied on reading and not stored, so the member itself still shows that no
// style was set.
icu::UnicodeString QxpRun::getSid() const {
    return sid.empty() ? icu::UnicodeString(u"standard-text") : Text(sid);
}

icu::UnicodeString QxpRun::getCharacters() const {
    return Text(characters);
}

void QxpRun::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    characters = Units(element->getInnerText());
    icu::UnicodeString styleId;
    readAttribute(element, styleId, A_s_id);
    sid = Units(styleId);
    // Gathers the optional strings on the stack first, so that a Marks block is allocated only if
    // at least one of them is non-empty. A run with just a name gets a block; a run with only text
    // and a rectangle gets none.
    Marks read;
    readAttribute(element, read.cid, A_c_id);
    readAttribute(element, addSpace, A_add_space);
    readAttribute(element, zOrder, A_z_order);
    readAttribute(element, changedSpace, A_changed_space);
    readAttribute(element, read.name, A_name);
    readAttribute(element, read.dest, A_dest);
    readAttribute(element, read.hlink, A_hlink);
    readAttribute(element, pageNo, A_page_no);
    readAttribute(element, opeNo, A_ope_no);
    readAttribute(element, strNo, A_str_no);
    rect.parse(element, false);
    // The block is built anew or dropped, so marks from an earlier parse do not survive. It is
    // shared as const, so one holder cannot change it for another. Code that uses marks has to
    // allow for null.
    if (!read.cid.isEmpty() || !read.name.isEmpty() || !read.dest.isEmpty() || !read.hlink.isEmpty())
        marks = std::make_shared<const Marks>(std::move(read));
    else
        marks.reset();
}

// The copy operations declared for this class suppress the implicit moves, so they are spelled
// out. The copy assignment needs the move assignment: without it, *this = QxpLine(o) would call
// itself for ever.
QxpLine::QxpLine() = default;
QxpLine::QxpLine(QxpLine&&) noexcept = default;
QxpLine& QxpLine::operator=(QxpLine&&) noexcept = default;
QxpLine::~QxpLine() = default;

QxpLine::QxpLine(const QxpLine& o) : runs(deepCopy(o.runs)), rect(o.rect), frames(deepCopy(o.frames)) {}

QxpLine& QxpLine::operator=(const QxpLine& o) {
    if (this != &o)
        *this = QxpLine(o);
    return *this;
}

QxpRun& QxpLine::getRun(int index) {
    return childAt(runs, index);
}

const QxpRun& QxpLine::getRun(int index) const {
    return childAt(runs, index);
}

QxpFrame& QxpLine::getFrame(int index) {
    return childAt(frames, index);
}

const QxpFrame& QxpLine::getFrame(int index) const {
    return childAt(frames, index);
}

std::shared_ptr<QxpRun> QxpLine::create_run() {
    return std::make_shared<QxpRun>();
}

std::shared_ptr<QxpFrame> QxpLine::create_frame() {
    return std::make_shared<QxpFrame>();
}

void QxpLine::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    rect.parse(element, false);
    // Runs and inline frames go to separate lists. A line with run, frame, run yields two runs and
    // one frame, and the lists alone do not tell that the frame stood in the middle.
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_run)
            appendParsed(runs, &child);
        else if (child.getLocalNameId() == E_frame)
            appendParsed(frames, &child);
    });
}

QxpParagraph::QxpParagraph(const QxpParagraph& o) : lines(deepCopy(o.lines)), sid(o.sid), rect(o.rect), name(o.name) {
}

QxpParagraph& QxpParagraph::operator=(const QxpParagraph& o) {
    if (this != &o)
        *this = QxpParagraph(o);
    return *this;
}

QxpLine& QxpParagraph::getLine(int index) {
    return childAt(lines, index);
}

const QxpLine& QxpParagraph::getLine(int index) const {
    return childAt(lines, index);
}

std::shared_ptr<QxpLine> QxpParagraph::create_line() {
    return std::make_shared<QxpLine>();
}

void QxpParagraph::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    // Has to be read before the name, which falls back to it: with sid "body" and no name
    // attribute, name becomes "body".
    readAttribute(element, sid, A_s_id);
    rect.parse(element, false);
    // Without a name of its own the paragraph is named by its style.
    name = readStringAttribute(element, sid, N_NAMESPACE, A_name);
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_line)
            appendParsed(lines, &child);
    });
}

namespace {

// Goes through the name table so that the text can be matched in a switch on ids. A text without a
// case of its own ends as FrameTypeOther instead of failing.
FrameType frameTypeOf(const icu::UnicodeString& text) {
    switch (ReaderNameTable::idOf(text)) {
    case FT_text: return FrameTypeText;
    case E_table: return FrameTypeTable; // "table" is first met as an element name
    case FT_image: return FrameTypeImage;
    case FT_inline_image: return FrameTypeInlineImage;
    case FT_textbox: return FrameTypeTextbox;
    case FT_textbox_table: return FrameTypeTextboxTable;
    default: return FrameTypeOther;
    }
}

} // namespace

QxpFrame::QxpFrame(const QxpFrame& o)
    : paragraphs(deepCopy(o.paragraphs)), rect(o.rect), margin(o.margin), sid(o.sid), fileId(o.fileId),
      frameType(o.frameType), name(o.name), hlink(o.hlink), rotation(o.rotation), writingMode(o.writingMode),
      table(o.table), flipHorizontal(o.flipHorizontal), flipVertical(o.flipVertical), zOrder(o.zOrder),
      pageNo(o.pageNo), opeNo(o.opeNo), strNo(o.strNo) {
}

QxpFrame& QxpFrame::operator=(const QxpFrame& o) {
    if (this != &o)
        *this = QxpFrame(o);
    return *this;
}

QxpParagraph& QxpFrame::getParagraph(int index) {
    return childAt(paragraphs, index);
}

const QxpParagraph& QxpFrame::getParagraph(int index) const {
    return childAt(paragraphs, index);
}

std::shared_ptr<QxpParagraph> QxpFrame::create_paragraph() {
    return std::make_shared<QxpParagraph>();
}

void QxpFrame::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, sid, A_s_id);
    readAttribute(element, fileId, A_file_id);
    frameType = frameTypeOf(readStringAttribute(element, icu::UnicodeString(), N_NAMESPACE, A_frame_type));
    readAttribute(element, name, A_name);
    readAttribute(element, hlink, A_hlink);
    readAttribute(element, rotation, A_rotation);
    readAttribute(element, writingMode, A_writing_mode);
    readAttribute(element, flipHorizontal, A_flip_horizontal);
    readAttribute(element, flipVertical, A_flip_vertical);
    readAttribute(element, zOrder, A_z_order);
    readAttribute(element, pageNo, A_page_no);
    readAttribute(element, opeNo, A_ope_no);
    readAttribute(element, strNo, A_str_no);
    rect.parse(element, false);
    margin.parse(element, false);
    // Children are read whatever frameType says. There is one table object, so a second table
    // element adds its rows and columns to those of the first.
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_p)
            appendParsed(paragraphs, &child);
        else if (child.getLocalNameId() == E_table)
            table.parse(&child, false);
    });
}

} // namespace QXPDFXMLReaderNS
