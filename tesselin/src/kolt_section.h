// Page sections with their columns, and the regions of the column step.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "kolt_containers.h"
#include "kolt_obj.h"

namespace QXCommonNS {
class QXXmlSerializer;
}

namespace KOLT_ANALYZER {

class CKOLT_Page;

struct CKOLT_SectionColumn {
    KOLT_Box box;
    std::vector<int> memberIds; // blocks of the column, in column order
};

class CKOLT_Section : public CKOLT_Obj {
public:
    CKOLT_Section() = default;
    CKOLT_Section(double pageWidth, double pageHeight) : pageWidth(pageWidth), pageHeight(pageHeight) {}

    // Enters the column under index unless a column is there already.
    void AddColumn(int index, CKOLT_SectionColumn column) { columns.emplace(index, std::move(column)); }

    // Frames, sections and columns: space before and after the paragraphs of the section's
    // columns. counter (1 for the page's first section), box and previous carry over from one
    // section of the page to the next.
    void MeasureParagraphSpacing(CKOLT_Page& page, int& counter, KOLT_Box& box, KOLT_Box& previous) const;

    double pageWidth = 0;
    double pageHeight = 0;
    double leftMargin = 50.0;
    double rightMargin = 50.0;
    double topMargin = 50.0;
    double bottomMargin = 50.0;
    double columnGap = 0;
    int columnCount = 1;
    std::map<int, CKOLT_SectionColumn> columns;

    // PDF-XML writer: the section element with its columns, the page's floating objects (in
    // the page's first section) and the frames of the columns.
    bool WriteXml(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page, bool first);
    // Margins and column gap taken from the first and last columns of a many-column section.
    void PrepareColumns(double pageWidth, double pageHeight, const CKOLT_Page& page);
    bool WriteColumns(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page, bool first);
    // One block of a column, at position index in it; a table frame answers false when its
    // table is missing or cannot be written, which ends the column.
    bool WriteTextFrame(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                        const CKOLT_Obj& block, const std::vector<int>& paragraphIds, const KOLT_Box& columnBox,
                        size_t index, bool first);
    bool WriteTableFrame(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                         const CKOLT_Obj& block, int tableId, size_t index, bool first);
    // The paragraphs of a text frame with the spacer paragraphs and add-space runs between them.
    void WriteFrameParagraphs(QXCommonNS::QXXmlSerializer& w, const icu::UnicodeString& ns, CKOLT_Page& page,
                              const std::vector<int>& paragraphIds, const KOLT_Box& reference) const;
};

// Frames, sections and columns: a new section of a page of that size; throws
// KOLT_SECTION_ERROR when it cannot be made.
std::unique_ptr<CKOLT_Section> KOLT_NewSection(double pageWidth, double pageHeight);

struct CKOLT_LayoutRegion {
    KOLT_Box box;
    KOLT_PointMap<int> members; // frame position -> frame id
    int columnCount = 1;
    std::vector<double> columnEdges; // two per column
    int shortRuleMark = 0;

    void Reset() {
        members.clear();
        columnCount = 1;
        columnEdges.clear();
        shortRuleMark = 0;
    }
};

} // namespace KOLT_ANALYZER
