/*
 * Loads style definitions into three lists, for cells, runs and paragraphs, and finds them by
 * index or name. The type attribute of a style element picks the list; the object made for it then
 * reads the common attributes, its own ones and, for cells and runs, its borders and other child
 * elements. A parent is stored as read, and its settings are not merged in here. A name that is
 * not found gives the default object of that kind.
 */
#include "lorvex/QxpStyles.h"

#include "AttributeReaders.h"
#include "ModelSupport.h"

namespace QXPDFXMLReaderNS {

void QxpStyleCommonAttr::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, styleType, A_style_type);
    readAttribute(element, name, A_name);
    readAttribute(element, parent, A_parent);
}

// Returns true when the child was one of the four edges and has been read, so the caller is done
// with it; false hands it back for the caller's own switch. Run and cell styles both rely on this.
bool QxpStyleEdgeBorders::parseEdge(XmlElement& child) {
    switch (child.getLocalNameId()) {
    case E_border_t: borderT.parse(&child, false); return true;
    case E_border_b: borderB.parse(&child, false); return true;
    case E_border_l: borderL.parse(&child, false); return true;
    case E_border_r: borderR.parse(&child, false); return true;
    default: return false;
    }
}

void QxpStyleRun::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    common.parse(element, false);
    // An element id serves as the attribute name here: as with "table" among the frame types, the
    // id stands for the text, not for its use.
    readAttribute(element, listTextResult, E_list_text_result);
    forEachChildElement(element, [&](XmlElement& child) {
        if (parseEdge(child))
            return;
        switch (child.getLocalNameId()) {
        case E_font: font.parse(&child, false); break;
        case E_stroke: stroke.parse(&child, false); break;
        default: break;
        }
    });
}

void QxpStyleParagraph::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    common.parse(element, false);
    readAttribute(element, indentFirst, A_indent_first);
    readAttribute(element, indentStart, A_indent_start);
    readAttribute(element, indentEnd, A_indent_end);
    readAttribute(element, lineHeight, A_line_height);
    readAttribute(element, lineDistance, A_line_distance);
    readAttribute(element, spaceBefore, A_space_before);
    readAttribute(element, spaceAfter, A_space_after);
    readAttribute(element, align, A_align);
    readAttribute(element, listOverride, A_list_override);
    readAttribute(element, listLevel, A_list_level);
}

void QxpStyleCell::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    common.parse(element, false);
    readAttribute(element, align, A_align);
    readAttribute(element, verticalAlign, A_vertical_align);
    readAttribute(element, dataType, A_data_type);
    // parseEdge does not know borderRD and borderRU, so they are matched in the second step,
    // together with mesh.
    forEachChildElement(element, [&](XmlElement& child) {
        if (parseEdge(child))
            return;
        switch (child.getLocalNameId()) {
        case E_border_rd: borderRD.parse(&child, false); break;
        case E_border_ru: borderRU.parse(&child, false); break;
        case E_mesh: mesh.parse(&child, false); break;
        default: break;
        }
    });
}

QxpStyles::QxpStyles(const QxpStyles& o)
    : cells(deepCopy(o.cells)), runs(deepCopy(o.runs)), paragraphs(deepCopy(o.paragraphs)) {
}

QxpStyles& QxpStyles::operator=(const QxpStyles& o) {
    if (this != &o) {
        // All three copies exist before the first swap, so an exception while cloning the
        // paragraphs cannot leave new cells beside old runs. The former lists are released with
        // these locals at the end of the block.
        auto newCells = deepCopy(o.cells);
        auto newRuns = deepCopy(o.runs);
        auto newParagraphs = deepCopy(o.paragraphs);
        cells.swap(newCells);
        runs.swap(newRuns);
        paragraphs.swap(newParagraphs);
    }
    return *this;
}

QxpStyleCell& QxpStyles::getStyleCell(int index) {
    return childAt(cells, index);
}

QxpStyleRun& QxpStyles::getStyleRun(int index) {
    return childAt(runs, index);
}

QxpStyleParagraph& QxpStyles::getStyleParagraph(int index) {
    return childAt(paragraphs, index);
}

namespace {

// Linear search with an exact, case-sensitive compare; among styles of equal name the first in the
// list wins. Entries must be non-null. The fallback comes back as a writable reference, so
// changing it alters what later failed lookups return.
template <class Style>
Style& findByName(const std::vector<std::shared_ptr<Style>>& list, Style& fallback, const icu::UnicodeString& name) {
    for (const auto& style : list)
        if (style->getQxpStyleCommonAttr().getName() == name)
            return *style;
    return fallback;
}

} // namespace

// Names are looked up per kind, so a cell style and a run style can share a name without clashing.
QxpStyleCell& QxpStyles::getStyleCell(const icu::UnicodeString& name) {
    return findByName(cells, defaultCell, name);
}

QxpStyleRun& QxpStyles::getStyleRun(const icu::UnicodeString& name) {
    return findByName(runs, defaultRun, name);
}

QxpStyleParagraph& QxpStyles::getStyleParagraph(const icu::UnicodeString& name) {
    return findByName(paragraphs, defaultParagraph, name);
}

std::shared_ptr<QxpStyleCell> QxpStyles::create_style_cell() {
    return std::make_shared<QxpStyleCell>();
}

std::shared_ptr<QxpStyleRun> QxpStyles::create_style_run() {
    return std::make_shared<QxpStyleRun>();
}

std::shared_ptr<QxpStyleParagraph> QxpStyles::create_style_paragraph() {
    return std::make_shared<QxpStyleParagraph>();
}

void QxpStyles::parse(XmlElement* element, bool skip) {
    if (skip)
        return;
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() != E_style)
            return;
        // Fresh for each child, so a style without the attribute cannot take on the type of the
        // one before it.
        icu::UnicodeString type;
        // The type decides which class to create, so it is read here first and once more by the
        // object's common attributes. Styles whose type matches none of the three are dropped.
        getReaderAttribute(&child, N_NAMESPACE, A_style_type, type);
        if (type == ReaderNameTable::text(E_cell))
            appendParsed(cells, &child);
        else if (type == ReaderNameTable::text(E_run))
            appendParsed(runs, &child);
        else if (type == ReaderNameTable::text(E_p))
            appendParsed(paragraphs, &child);
    });
}

} // namespace QXPDFXMLReaderNS
