// The working state of one CTaggedPdfMaker run.
#pragma once

#include <deque>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <QString>
#include <qpdf/QPDFObjectHandle.hh>

#include "StructTree.h"
#include "lorvex/QXPDFXMLReader.h"
#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDF.h"
#include "qxpdf/QXPDFQPDF.h"
#include "corvane_tagged/CTaggedPdfMaker.h"

namespace tagged {
// Writes the document to the path (replacing it only once complete) or, without one, to the
// stream: CTaggedPdfMaker::Done or OutputUnwritable.
int WriteOutput(QXPDFNS::QXPDF& document, const QString& outputPath, std::ostream* outputStream);
// The XMP packet without the PDF/UA identification properties.
std::string WithoutPdfUaClaim(const std::string& xmp);
// Removes the PDF/UA claim from the document's XMP metadata, if it makes one.
void DropPdfUaClaim(QPDF& pdf);
} // namespace tagged

struct CTaggedPdfMaker::State {
    QString sourcePath;
    QString outputPath;
    std::istream* sourceStream = nullptr;
    std::ostream* outputStream = nullptr;
    QString password;
    QString language;

    std::unique_ptr<QXPDFXMLReaderNS::QXPDFXMLReader> reader;
    QXCommonNS::QXPtr<QXPDFNS::QXPDF> document; // the prepared source, from the preparation on

    tagged::StructTree tree;

    // Marks of page contents (by page number) and of form contents (by the form's object number
    // in the document), each by operator number.
    std::deque<CTagMark> marks;
    std::map<int, std::map<int, CTagMark*>> pageMarks;
    std::map<int, std::map<int, CTagMark*>> formMarks;
    int nextRank = 0;
    int layoutGroups = 0; // blank paragraphs so far: their artifacts are grouped -3, -4 ...
    std::map<int, int> pageMcids;
    std::map<int, int> formMcids;

    // What the content steps learn of each form XObject drawn by the pages. A form whose marks
    // all belong to one element is that element's content as a whole where it is first drawn
    // on the element's page, and an artifact wherever else it is drawn (a form drawn many times
    // shows its text once in the structure); a form whose marks belong to several elements, or
    // that draws forms with marks, is marked inside, through its own structure parents.
    struct FormInfo {
        enum Mode {
            Plain,
            Whole,
            Inner
        };
        bool read = false;
        bool reading = false; // on the path being followed (a form that draws itself)
        Mode mode = Plain;
        const CTagMark* whole = nullptr; // Whole: the mark that stands for the form's content
        bool wholeUsed = false;
        std::vector<int> nested; // forms its content draws
        std::set<int> pages;     // pages that draw it, directly or through other forms
    };
    std::map<int, FormInfo> forms;
    // The element of each MCID, by page number and by form object number.
    tagged::StructTree::Parents pageParents;
    tagged::StructTree::Parents formParents;

    // The form XObjects the prepared document reaches, by object number: the PDF-XML names a
    // form by its number alone, and a form kept from an incremental update may have a
    // generation other than 0.
    std::map<int, QPDFObjectHandle> formObjects;
    // The prepared stream of a form by its object number (null when it is no form XObject).
    QPDFObjectHandle FormObject(int objectNo) const;
    // How the form is marked; reads it once (through page pageNo, whose resources serve a form
    // without its own).
    FormInfo::Mode FormMode(int objectNo, int pageNo, int depth = 0);
    // The object number of a form XObject the PDF-XML names; 0 when the document has no
    // such form.
    int FormNumber(int objectNo) const;

    // The structure walk.
    int TagPage(CTaggedPdfMaker& maker, int documentElement, int pageNo, const QXPDFXMLReaderNS::QxpPage& page);
    int TagFrame(CTaggedPdfMaker& maker, int parent, int pageNo, const QXPDFXMLReaderNS::QxpPage& page,
                 const QXPDFXMLReaderNS::QxpFrame& frame);
    int TagParagraphs(CTaggedPdfMaker& maker, int parent, const QXPDFXMLReaderNS::QxpFrame& frame, int pageNo,
                      int pageHeight);
    int TagTable(CTaggedPdfMaker& maker, int parent, const QXPDFXMLReaderNS::QxpFrame& frame, int pageNo);
    // Files the run's operator under element (its content) or as an artifact (element -1 with
    // the paragraph's box); runs without a usable operator, and operators marked already, are
    // passed over.
    void MarkRun(CTaggedPdfMaker& maker, CTagMark*& current, const QString& tag, int pageNo, int runPageNo,
                 int strNo, int opeNo, int element, const int box[4]);
    void MarkRuns(CTaggedPdfMaker& maker, const QXPDFXMLReaderNS::QxpParagraph& paragraph, const QString& tag,
                  int pageNo, int element, const int box[4]);
};
