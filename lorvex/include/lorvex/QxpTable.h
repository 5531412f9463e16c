// Tables of table frames: column widths, rows, cells with their merged-cell information and
// their paragraphs.
#pragma once

#include "lorvex_export.h"

#include <memory>
#include <vector>

#include <unicode/unistr.h>

#include "lorvex/QxpGeometry.h"

namespace QXPDFXMLReaderNS {

class XmlElement;
// Only declared here: a caller that uses what getParagraph() returns has to include the
// paragraph's own header.
class QxpParagraph;

class LORVEX_EXPORT QxpTableColumn {
public:
    QxpTableColumn() = default;
    QxpTableColumn(const QxpTableColumn&) = default;
    QxpTableColumn(QxpTableColumn&&) noexcept = default;
    QxpTableColumn& operator=(const QxpTableColumn&) = default;
    QxpTableColumn& operator=(QxpTableColumn&&) noexcept = default;
    virtual ~QxpTableColumn() = default;

    float getWidth() const { return width; }

    void parse(XmlElement* element, bool skip);

private:
    // Stays 0 until a width is set, so 0 does not tell a missing width from a written one.
    float width = 0;
};

class LORVEX_EXPORT QxpCell {
public:
    QxpCell();
    // A defaulted copy would copy the shared_ptrs, and two cells would then change the same
    // paragraphs. As copying is written by hand, a field added to the cell has to be considered
    // there as well.
    QxpCell(const QxpCell& other);
    QxpCell(QxpCell&&) noexcept;
    QxpCell& operator=(const QxpCell& other);
    QxpCell& operator=(QxpCell&&) noexcept;
    virtual ~QxpCell();

    int getNumberOfParagraphs() const { return static_cast<int>(paragraphs.size()); }
    // Indexes run from 0 to getNumberOfParagraphs() - 1; an empty cell has no valid index.
    QxpParagraph& getParagraph(int index);
    const QxpParagraph& getParagraph(int index) const;
    icu::UnicodeString getSid() const { return sid; }
    QxpRect& getRect() { return rect; }
    const QxpRect& getRect() const { return rect; }
    QxpMargin& getMargin() { return margin; }
    const QxpMargin& getMargin() const { return margin; }
    // The first cell of a merged block, with its span in columns and rows.
    bool getBoundFirst() const { return boundFirst; }
    // A cell that a merged block covers.
    bool getBound() const { return bound; }
    // Both spans start at 0, not 1, so a cell outside a merge can report 0 columns. Check
    // getBoundFirst() before using them as a width or height.
    int getBoundHorizontalNum() const { return boundHorizontalNum; }
    int getBoundVerticalNum() const { return boundVerticalNum; }

    void parse(XmlElement* element, bool skip);

protected:
    // Static, so a derived class can call it but cannot override what it creates.
    static std::shared_ptr<QxpParagraph> create_paragraph();

private:
    // Each paragraph is its own heap object, so a reference from getParagraph() stays valid when
    // the vector grows.
    std::vector<std::shared_ptr<QxpParagraph>> paragraphs;
    icu::UnicodeString sid;
    QxpRect rect;
    QxpMargin margin;
    bool boundFirst = false;
    bool bound = false;
    int boundHorizontalNum = 0;
    int boundVerticalNum = 0;
};

class LORVEX_EXPORT QxpRow {
public:
    QxpRow() = default;
    QxpRow(const QxpRow& other);
    // Moving hands over the list itself: the cells keep their addresses, and the source row is
    // left without cells. Copying is written by hand for the same reason as in QxpCell.
    QxpRow(QxpRow&&) noexcept = default;
    QxpRow& operator=(const QxpRow& other);
    QxpRow& operator=(QxpRow&&) noexcept = default;
    virtual ~QxpRow() = default;

    int getNumberOfTableCells() const { return static_cast<int>(cells.size()); }
    QxpCell& getTableCell(int index);
    const QxpCell& getTableCell(int index) const;
    icu::UnicodeString getSid() const { return sid; }
    QxpRect& getRect() { return rect; }
    const QxpRect& getRect() const { return rect; }

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpCell> create_cell();

private:
    std::vector<std::shared_ptr<QxpCell>> cells;
    icu::UnicodeString sid;
    QxpRect rect;
};

// Columns and rows are separate lists, and cells hang only from rows. A column holds just a width,
// so cells are reached through getTableRow() and then getTableCell().
class LORVEX_EXPORT QxpTable {
public:
    QxpTable() = default;
    QxpTable(const QxpTable& other);
    QxpTable(QxpTable&&) noexcept = default;
    QxpTable& operator=(const QxpTable& other);
    QxpTable& operator=(QxpTable&&) noexcept = default;
    virtual ~QxpTable() = default;

    // The "table-column" and "row" children read.
    int getNumberOfTableColumns() const { return static_cast<int>(columns.size()); }
    QxpTableColumn& getTableColumn(int index);
    const QxpTableColumn& getTableColumn(int index) const;
    int getNumberOfTableRows() const { return static_cast<int>(rows.size()); }
    QxpRow& getTableRow(int index);
    const QxpRow& getTableRow(int index) const;
    icu::UnicodeString getSid() const { return sid; }
    QxpRect& getRect() { return rect; }
    const QxpRect& getRect() const { return rect; }
    // The counts as the file's attributes state them.
    int getTableColumnCount() const { return tableColumnCount; }
    int getTableRowCount() const { return tableRowCount; }

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpTableColumn> create_table_column();
    static std::shared_ptr<QxpRow> create_row();

private:
    std::vector<std::shared_ptr<QxpTableColumn>> columns;
    std::vector<std::shared_ptr<QxpRow>> rows;
    icu::UnicodeString sid;
    QxpRect rect;
    // These two are stored apart from the lists and need not agree with them. If the attribute
    // says 5 but 3 columns were read, getTableColumnCount() gives 5 while getTableColumn() takes
    // only 0 to 2, so loops have to use getNumberOfTableColumns().
    int tableColumnCount = 0;
    int tableRowCount = 0;
};

} // namespace QXPDFXMLReaderNS
