// Marked content written into one content stream (a page's or a form XObject's) operator by
// operator: the operators are read with their numbers, cut into painting steps (a shown string,
// a painted path, an image, a form, a shading), and written back unchanged (as text kept while
// reading: a page's million operators are not held) with a begin mark
// before the first operator and an EMC after the last operator of each sequence of steps. A
// sequence only joins consecutive steps that lie in the same save level, text object and kept
// marked content, so every sequence nests with q/Q, BT/ET and the marks around it. Marks of an
// earlier tagging (those that carry an MCID, and artifacts) are left out, their content kept;
// one whose properties give a replacement text, an alternate description, an expansion or a
// language stays as a /Span of no element with just those. A mark that does not nest with the
// save levels and text objects around it (some producers end a mark in another save level) is
// left out too, its content kept.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "qxcommon/QXRCObject.h"
#include "qxpdf/QXPDFOperator.h"
#include "qxpdf/QXPDFTypes.h"

namespace QXPDFNS {
class QXPDFContent;
}

namespace tagged {

struct PaintStep {
    enum Kind {
        Text,
        Path,
        Image,
        InlineImage,
        Form,
        Shading
    };
    Kind kind = Text;
    int first = 0;                   // index of its first operator
    int last = 0;                    // index of its last operator
    int context = 0;                 // the innermost save level, text object or kept marked content it lies in
    QXPDFNS::QXPDFObjectIdPair form; // Form: the form XObject (not indirect when unknown)
};

// Steps [firstStep, lastStep] marked as one sequence.
struct MarkSequence {
    int firstStep = 0;
    int lastStep = 0;
    int group = 0;
};

class ContentMarker {
public:
    // Steps of this group belong to no sequence and end the one before them: the form they
    // draw holds marked content of its own.
    static constexpr int kNoMark = -1;
    // Operators held for one content; a content with more is left as it is.
    static constexpr size_t kMaxOperators = 4000000;

    // Reads every operator of the content. False when it could not be read to its end (a limit
    // of the reader, or more than kMaxOperators); such a content must not be written back.
    bool Read(QXPDFNS::QXPDFContent& content);

    int OperatorCount() const { return int(m_opNos.size()); }
    // The number of the operator at index (the numbering of the PDF layer).
    int OperatorNo(int index) const { return m_opNos[size_t(index)]; }
    const std::vector<PaintStep>& Steps() const { return m_steps; }
    // Whether marks are left out when the content is written: those of an earlier tagging, and
    // kept ones that do not nest.
    bool HasOldMarks() const { return m_oldMarks; }

    // Consecutive steps of one group (one value per step) in one context make a sequence, as
    // long as their ranks (when given, one per step) do not go down: a sequence is read in its
    // content's order, so content drawn in another order than it reads starts a new one.
    std::vector<MarkSequence> Sequences(const std::vector<int>& groups, const std::vector<int>& ranks = {}) const;
    // The content with each sequence between its begin text (an operator such as
    // "/P <</MCID 0>> BDC") and "EMC".
    std::string Write(const std::vector<MarkSequence>& sequences, const std::vector<std::string>& begins) const;

private:
    std::vector<int> m_opNos;              // the operators' numbers, by index
    std::string m_text;                    // the operators written out, one after another
    std::vector<size_t> m_textEnds;        // where each operator's text ends in m_text
    std::vector<bool> m_dropped;           // operators of old tagging marks
    std::map<int, std::string> m_replaced; // old marks kept for their replacement text, by index
    std::vector<PaintStep> m_steps;
    bool m_oldMarks = false;
};

} // namespace tagged
