// The tagged-PDF writer: a copy of a PDF whose catalog declares marked content and a language,
// whose structure tree is built anew from a PDF-XML description of its pages (document,
// paragraphs, headings, tables, text boxes and figures in the PDF-XML's order), and whose page
// and form contents carry the marked-content sequences that the tree refers to; everything
// painted outside them is marked as an artifact.
//
//   CTaggedPdfMaker maker;
//   maker.catalogPath = pdfxml.GetCatalogPath();
//   maker.SetLanguage("ja");
//   maker.SetSourcePath(workingCopy);
//   maker.SetPassword(password);
//   maker.SetOutputPath(target);
//   if (maker.Run() == CTaggedPdfMaker::Done) ...
//
// Two passes over one reading of the source: PrepareSource opens it and removes its old
// structure; TagDocument builds the tree from the PDF-XML (loaded in between), marks the
// contents and writes the output, which replaces its target only once it is complete. Runs and frames of the PDF-XML name the content they stand for by page, form
// XObject ("str-no", the object number in the source) and operator number ("ope-no", the
// numbering of the PDF layer); numbers that name nothing in the document are not used.
// One object serves one run.
#pragma once

#include "corvane_tagged_export.h"

#include <istream>
#include <memory>
#include <ostream>

#include <QString>

#include "corvane_tagged/CTagMark.h"

namespace QXPDFXMLReaderNS {
class QxpParagraph;
}

class CORVANE_TAGGED_EXPORT CTaggedPdfMaker {
public:
    enum Result : int {
        Done = 0,
        NoSource = 1,
        NoOutput = 2,
        NoLanguage = 3,
        SourceUnreadable = 201, // the source could not be opened (damaged, wrong password)
        NoCatalog = 202,        // the source has no catalog; nothing is written
        Failed = 203,           // the preparation, the PDF-XML or a step of the tagging failed
        OutputUnwritable = 204, // the tagged document could not be written; the target is untouched
    };

    CTaggedPdfMaker();
    ~CTaggedPdfMaker();
    CTaggedPdfMaker(const CTaggedPdfMaker&) = delete;
    CTaggedPdfMaker& operator=(const CTaggedPdfMaker&) = delete;

    // The PDF-XML catalog file that Run loads.
    QString catalogPath;

    void SetSourcePath(const QString& path);
    // Used when the source path is empty; not owned.
    void SetSourceStream(std::istream* stream);
    void SetOutputPath(const QString& path);
    // Used when the output path is empty; not owned.
    void SetOutputStream(std::ostream* stream);
    // The password of the source; kept in memory only and wiped with the object.
    void SetPassword(const QString& password);
    // The document language as a BCP 47 tag ("ja", "en").
    void SetLanguage(const QString& language);

    // Prepares the source, loads the PDF-XML, tags and writes the output: a Result.
    int Run();
    // Opens the source, removes its structure tree, its structure back-references and its
    // Marked flag, and keeps it for the tagging pass. 0, SourceUnreadable or Failed.
    int PrepareSource();
    // On the prepared source: builds the structure tree, marks the contents and writes the
    // output. 0, SourceUnreadable, NoCatalog, Failed or OutputUnwritable.
    int TagDocument();

    // The next MCID of the page's content (strNo -1) or of a form's content (its object number
    // in the document): 0, 1, 2 ... each.
    int NextMcid(int pageNo, int strNo);
    // Files a mark of one operator; strNo as for NextMcid.
    CTagMark& RegisterMark(const QString& tag, int pageNo, int strNo, int opeNo, int element, int rank, int left = 0,
                           int bottom = 0, int right = 0, int top = 0);
    // Whether the operator already belongs to a filed mark (page content or form alike).
    bool IsMarked(int pageNo, int strNo, int opeNo) const;
    // Whether a run of the operator joins the mark: the same content and the same operator (a
    // string shown by one operator and cut into several runs). Runs of other operators get
    // marks of their own, so text of other areas between them is never taken in.
    bool CanExtendMark(const CTagMark& mark, int strNo, int opeNo) const;
    // Every character of every run of the paragraph is white space (the ideographic space too;
    // also without runs).
    static bool IsBlankParagraph(const QXPDFXMLReaderNS::QxpParagraph& paragraph);
    // Writes the marks of one page's content, and of one form XObject's content: 0, or Failed.
    int MarkPageContent(int pageNo);
    int MarkFormContent(int objectNo);

    struct State;

private:
    std::unique_ptr<State> m_state;
};
