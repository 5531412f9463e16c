/*
 * Loads a table as a list of columns and a list of rows, where rows hold cells and cells hold
 * paragraphs. Paragraphs can contain frames, and a frame a table again, so parsing and copying
 * recurse with the nesting depth of the tables. Counts and bound values from the attributes are
 * stored beside what was found and do not steer the loading.
 */
#include "lorvex/QxpTable.h"

#include "AttributeReaders.h"
#include "ModelSupport.h"
#include "lorvex/QxpFrame.h"

namespace QXPDFXMLReaderNS {

// Assignment builds the whole copy before replacing anything, so a source that lies inside
// the target's own subtree stays valid while it is read.

void QxpTableColumn::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, width, A_width);
}

// As the class declares its own copy operations, the compiler would supply neither a default
// constructor nor moves. The copy assignment depends on this move assignment to avoid calling
// itself.
QxpCell::QxpCell() = default;
QxpCell::QxpCell(QxpCell&&) noexcept = default;
QxpCell& QxpCell::operator=(QxpCell&&) noexcept = default;
QxpCell::~QxpCell() = default;

// Cloning the paragraphs takes along the lines, runs and nested frames below them, so the two
// cells can be edited apart.
QxpCell::QxpCell(const QxpCell& o)
    : paragraphs(deepCopy(o.paragraphs)), sid(o.sid), rect(o.rect), margin(o.margin), boundFirst(o.boundFirst),
      bound(o.bound), boundHorizontalNum(o.boundHorizontalNum), boundVerticalNum(o.boundVerticalNum) {
}

QxpCell& QxpCell::operator=(const QxpCell& o) {
    if (this != &o)
        *this = QxpCell(o);
    return *this;
}

QxpParagraph& QxpCell::getParagraph(int index) {
    return childAt(paragraphs, index);
}

const QxpParagraph& QxpCell::getParagraph(int index) const {
    return childAt(paragraphs, index);
}

// make_shared needs the complete QxpParagraph type; a forward declaration will not do.
std::shared_ptr<QxpParagraph> QxpCell::create_paragraph() {
    return std::make_shared<QxpParagraph>();
}

void QxpCell::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, sid, A_s_id);
    rect.parse(element, false);
    margin.parse(element, false);
    // Stored as read: no cell is merged or left out because of them. A row with three cell
    // elements has three cells, whatever their bound values say.
    readAttribute(element, boundFirst, A_bound_first);
    readAttribute(element, bound, A_bound);
    readAttribute(element, boundHorizontalNum, A_bound_horizontal_num);
    readAttribute(element, boundVerticalNum, A_bound_vertical_num);
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_p)
            appendParsed(paragraphs, &child);
    });
}

QxpRow::QxpRow(const QxpRow& o) : cells(deepCopy(o.cells)), sid(o.sid), rect(o.rect) {}

QxpRow& QxpRow::operator=(const QxpRow& o) {
    if (this != &o)
        *this = QxpRow(o);
    return *this;
}

QxpCell& QxpRow::getTableCell(int index) {
    return childAt(cells, index);
}

const QxpCell& QxpRow::getTableCell(int index) const {
    return childAt(cells, index);
}

std::shared_ptr<QxpCell> QxpRow::create_cell() {
    return std::make_shared<QxpCell>();
}

void QxpRow::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, sid, A_s_id);
    rect.parse(element, false);
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_cell)
            appendParsed(cells, &child);
    });
}

QxpTable::QxpTable(const QxpTable& o)
    : columns(deepCopy(o.columns)), rows(deepCopy(o.rows)), sid(o.sid), rect(o.rect),
      tableColumnCount(o.tableColumnCount), tableRowCount(o.tableRowCount) {
}

QxpTable& QxpTable::operator=(const QxpTable& o) {
    if (this != &o)
        *this = QxpTable(o);
    return *this;
}

QxpTableColumn& QxpTable::getTableColumn(int index) {
    return childAt(columns, index);
}

const QxpTableColumn& QxpTable::getTableColumn(int index) const {
    return childAt(columns, index);
}

QxpRow& QxpTable::getTableRow(int index) {
    return childAt(rows, index);
}

const QxpRow& QxpTable::getTableRow(int index) const {
    return childAt(rows, index);
}

std::shared_ptr<QxpTableColumn> QxpTable::create_table_column() {
    return std::make_shared<QxpTableColumn>();
}

std::shared_ptr<QxpRow> QxpTable::create_row() {
    return std::make_shared<QxpRow>();
}

void QxpTable::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, sid, A_s_id);
    // These figures may differ from the lists: a row count of 4 with three row elements leaves 4
    // here and three entries in rows, so the count is no proof that an index exists.
    readAttribute(element, tableColumnCount, A_table_column_count);
    readAttribute(element, tableRowCount, A_table_row_count);
    rect.parse(element, false);
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_row) {
            // The row is filled, cells included, before it joins the list, so an exception in its
            // parse leaves no half-read row in the table.
            std::shared_ptr<QxpRow> row = create_row();
            row->parse(&child, false);
            rows.push_back(std::move(row));
        } else if (child.getLocalNameId() == E_table_column) {
            appendParsed(columns, &child);
        }
    });
}

} // namespace QXPDFXMLReaderNS
