// The tagging pass: the structure tree built from the PDF-XML, page by page, while the content
// of each leaf element is filed as marks; then the content steps and the output.
#include <algorithm>
#include <cmath>
#include <exception>

#include <qpdf/QPDF.hh>

#include "TaggerState.h"
#include "qxpdf/QXPDFQPDF.h"

using QXCommonNS::QXPtr;
using namespace QXPDFXMLReaderNS;

namespace {

// The standard structure types this writer uses for the document and for text boxes.
const char* const kDocumentType = "Document";
const char* const kTextBoxType = "Div";

icu::UnicodeString U(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

// "H1" to "H6" for a paragraph the PDF-XML names so, else "P".
std::string ParagraphType(const QxpParagraph& paragraph) {
    std::string name;
    paragraph.getName().toUTF8String(name);
    if (name.size() == 2 && name[0] == 'H' && name[1] >= '1' && name[1] <= '6') return name;
    return "P";
}

int Truncated(float v) {
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(double(v), -1.0e9, 1.0e9));
}

} // namespace

int CTaggedPdfMaker::TagDocument() {
    State& s = *m_state;
    try {
        const QxpDocument& xml = s.reader->getDocument();
        if (!s.document || !QXPDFNS::qpdfOf(*s.document)) return SourceUnreadable;
        QPDF& pdf = *QXPDFNS::qpdfOf(*s.document);
        QPDFObjectHandle catalog = pdf.getRoot();
        if (!catalog.isDictionary()) return NoCatalog;

        QPDFObjectHandle markInfo = QPDFObjectHandle::newDictionary();
        markInfo.replaceKey("/Marked", QPDFObjectHandle::newBool(true));
        catalog.replaceKey("/MarkInfo", markInfo);
        std::string language;
        U(s.language).toUTF8String(language);
        catalog.replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(language));
        catalog.removeKey("/StructTreeRoot");
        tagged::DropPdfUaClaim(pdf);

        const int documentElement = s.tree.Add(kDocumentType, -1);
        const int pageCount = s.document->getPageCount();
        int result = Done;
        // PDF-XML page i is PDF page i + 1; pages the PDF does not have are passed over.
        for (int i = 0; i < xml.getNumberOfPages() && i < pageCount; ++i)
            if (s.TagPage(*this, documentElement, i + 1, xml.getPage(i)) != Done) result = Failed;

        // Every page is marked, also those the PDF-XML leaves without elements: what they show
        // becomes artifacts. Then every form those pages draw, in ascending object number.
        for (int pageNo = 1; pageNo <= pageCount; ++pageNo)
            if (MarkPageContent(pageNo) != Done) result = Failed;
        std::vector<int> formNumbers;
        for (const auto& [objectNo, info] : s.forms)
            if (!info.pages.empty()) formNumbers.push_back(objectNo);
        for (int objectNo : formNumbers)
            if (MarkFormContent(objectNo) != Done) result = Failed;
        if (result != Done) return Failed;

        s.tree.Write(pdf, s.pageParents, s.formParents, s.formObjects, "TextBox", kTextBoxType);
        return tagged::WriteOutput(*s.document, s.outputPath, s.outputStream);
    } catch (const std::exception&) {
        return Failed;
    }
}

int CTaggedPdfMaker::State::TagPage(CTaggedPdfMaker& maker, int documentElement, int pageNo, const QxpPage& page) {
    try {
        for (int i = 0; i < page.getNumberOfSections(); ++i) {
            const QxpSection& section = page.getSection(i);
            std::vector<int> order(size_t(std::max(0, section.getNumberOfFrames())));
            for (size_t k = 0; k < order.size(); ++k) order[k] = int(k);
            // Sections of one column are read from the top, vertical ones from the right;
            // several columns keep the stored order.
            if (section.getSectionColumnCount() < 2) {
                const bool vertical = section.getWritingMode() == icu::UnicodeString(u"vertical");
                const auto key = [&](int f) {
                    const QxpRect& r = section.getFrame(f).getRect();
                    return vertical ? -r.getR() : r.getT();
                };
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
            }
            for (int f : order) TagFrame(maker, documentElement, pageNo, page, section.getFrame(f));
        }
        return Done;
    } catch (const std::exception&) {
        return Failed;
    }
}

int CTaggedPdfMaker::State::TagFrame(CTaggedPdfMaker& maker, int parent, int pageNo, const QxpPage& page,
                                     const QxpFrame& frame) {
    try {
        const int height = Truncated(page.getHeight());
        switch (frame.getFrameType()) {
        case FrameTypeImage:
        case FrameTypeInlineImage: {
            if (frame.getOpeNo() == -1) break;
            const int figure = tree.Add("Figure", parent);
            const int noBox[4] = {0, 0, 0, 0};
            CTagMark* current = nullptr;
            MarkRun(maker, current, QStringLiteral("Figure"), pageNo, frame.getPageNo(), frame.getStrNo(),
                    frame.getOpeNo(), figure, noBox);
            // The further operators of the picture, as runs of the frame.
            for (int p = 0; p < frame.getNumberOfParagraphs(); ++p)
                MarkRuns(maker, frame.getParagraph(p), QStringLiteral("Figure"), pageNo, figure, noBox);
            break;
        }
        case FrameTypeText: TagParagraphs(maker, parent, frame, pageNo, height); break;
        case FrameTypeTextbox: TagParagraphs(maker, tree.Add(kTextBoxType, parent), frame, pageNo, height); break;
        case FrameTypeTable: TagTable(maker, parent, frame, pageNo); break;
        case FrameTypeTextboxTable: TagTable(maker, tree.Add(kTextBoxType, parent), frame, pageNo); break;
        default: break;
        }
        return Done;
    } catch (const std::exception&) {
        return Failed;
    }
}

int CTaggedPdfMaker::State::TagParagraphs(CTaggedPdfMaker& maker, int parent, const QxpFrame& frame, int pageNo,
                                          int pageHeight) {
    for (int i = 0; i < frame.getNumberOfParagraphs(); ++i) {
        const QxpParagraph& paragraph = frame.getParagraph(i);
        if (paragraph.getNumberOfLines() == 0) continue;
        const QxpRect& r = paragraph.getRect();
        const int box[4] = {Truncated(r.getL()), pageHeight - Truncated(r.getB()), Truncated(r.getR()),
                            pageHeight - Truncated(r.getT())};
        if (IsBlankParagraph(paragraph)) {
            // A paragraph of spaces is layout: its runs are artifacts, one group per paragraph.
            const int group = -3 - layoutGroups++;
            MarkRuns(maker, paragraph, QStringLiteral("Artifact"), pageNo, group, box);
            continue;
        }
        const std::string type = ParagraphType(paragraph);
        const int element = tree.Add(type, parent);
        MarkRuns(maker, paragraph, QString::fromStdString(type), pageNo, element, box);
    }
    return Done;
}

int CTaggedPdfMaker::State::TagTable(CTaggedPdfMaker& maker, int parent, const QxpFrame& frame, int pageNo) {
    const int table = tree.Add("Table", parent);
    const QxpTable& t = frame.getTable();
    const int noBox[4] = {0, 0, 0, 0};
    for (int r = 0; r < t.getNumberOfTableRows(); ++r) {
        const QxpRow& row = t.getTableRow(r);
        const int tr = tree.Add("TR", table);
        for (int c = 0; c < row.getNumberOfTableCells(); ++c) {
            const QxpCell& cell = row.getTableCell(c);
            const int td = tree.Add("TD", tr);
            // Cells keep every paragraph, spaces too: a cell is never layout.
            for (int p = 0; p < cell.getNumberOfParagraphs(); ++p) {
                const QxpParagraph& paragraph = cell.getParagraph(p);
                if (paragraph.getNumberOfLines() == 0) continue;
                MarkRuns(maker, paragraph, QStringLiteral("P"), pageNo, tree.Add("P", td), noBox);
            }
        }
    }
    return Done;
}

void CTaggedPdfMaker::State::MarkRuns(CTaggedPdfMaker& maker, const QxpParagraph& paragraph, const QString& tag,
                                      int pageNo, int element, const int box[4]) {
    CTagMark* current = nullptr;
    for (int l = 0; l < paragraph.getNumberOfLines(); ++l) {
        const QxpLine& line = paragraph.getLine(l);
        for (int r = 0; r < line.getNumberOfRuns(); ++r) {
            const QxpRun& run = line.getRun(r);
            MarkRun(maker, current, tag, pageNo, run.getPageNo(), run.getStrNo(), run.getOpeNo(), element, box);
        }
    }
}

void CTaggedPdfMaker::State::MarkRun(CTaggedPdfMaker& maker, CTagMark*& current, const QString& tag, int pageNo,
                                     int runPageNo, int strNo, int opeNo, int element, const int box[4]) {
    // Numbers from the file are used only when they can name something of this page.
    if (opeNo <= 0) return;
    if (runPageNo != -1 && runPageNo != pageNo) return;
    int stream = -1;
    if (strNo != -1) {
        stream = FormNumber(strNo);
        if (stream <= 0) return;
    }
    if (current && maker.CanExtendMark(*current, stream, opeNo)) {
        current->SetLastOpeNo(opeNo);
        return;
    }
    if (maker.IsMarked(pageNo, stream, opeNo)) return;
    current = &maker.RegisterMark(tag, pageNo, stream, opeNo, element, nextRank++, box[0], box[1], box[2], box[3]);
}
