// The marks of the tagged-PDF writer: filed during the structure walk, one per operator, and
// written afterwards into each page's and form's content as marked-content sequences.
#include <cstdio>
#include <exception>

#include <unicode/uchar.h>

#include "ContentMarker.h"
#include "TaggerState.h"
#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFPage.h"

using QXCommonNS::QXPtr;
using tagged::ContentMarker;
using tagged::MarkSequence;
using tagged::PaintStep;

namespace {

// Group values share one int: 0 and up are structure elements, -3 and down are blank paragraphs
// filed by the structure walk. This value must stay outside both ranges, since MarkSteps tests for
// it before treating a remaining negative group as layout.
constexpr int kArtifact = -2;     // content of no element
constexpr int kMaxFormDepth = 32; // forms drawn inside forms, followed this deep

// Tag "P" with MCID 3 gives "/P <</MCID 3>> BDC".
std::string BeginMarked(const std::string& tag, int mcid) {
    return "/" + tag + " <</MCID " + std::to_string(mcid) + ">> BDC";
}

std::string BeginLayout(const CTagMark& mark) {
    // Four ints of at most 11 characters with brackets, spaces and the terminator need 50 bytes,
    // so the box is not cut short.
    char box[96];
    std::snprintf(box, sizeof box, "[%d %d %d %d]", mark.GetLeft(), mark.GetBottom(), mark.GetRight(), mark.GetTop());
    return std::string("/Artifact <</Type /Layout /BBox ") + box + ">> BDC";
}

// The mark that claims one of the step's operators; null when none does.
const CTagMark* ClaimOf(const ContentMarker& marker, const PaintStep& step, const std::map<int, CTagMark*>* marks) {
    // A page or form without filed marks has no map at all, and its steps then go unclaimed.
    if (!marks) return nullptr;
    // The first operator with a mark decides for the whole step: if a step covers operators 4 to 6
    // and marks exist at 5 and 6, the mark at 5 is returned.
    for (int i = step.first; i <= step.last; ++i)
        if (auto it = marks->find(marker.OperatorNo(i)); it != marks->end()) return it->second;
    return nullptr;
}

} // namespace

// MCIDs count from 0 separately for each page's content and each form's content. The counter
// stores the next number: the first call creates it as 1 and returns 0, the second returns 1 and
// leaves 2.
int CTaggedPdfMaker::NextMcid(int pageNo, int strNo) {
    std::map<int, int>& counters = strNo == -1 ? m_state->pageMcids : m_state->formMcids;
    const int key = strNo == -1 ? pageNo : strNo;
    auto [it, created] = counters.try_emplace(key, 1);
    if (created) return 0;
    return it->second++;
}

CTagMark& CTaggedPdfMaker::RegisterMark(const QString& tag, int pageNo, int strNo, int opeNo, int element, int rank,
                                        int left, int bottom, int right, int top) {
    State& s = *m_state;
    // The maps keep plain pointers into this container. It is a deque because adding at the end
    // leaves earlier marks at their addresses; a vector would move them and leave the pointers
    // dangling.
    CTagMark& mark = s.marks.emplace_back(tag, pageNo, strNo, opeNo, element, rank, left, bottom, right, top);
    (strNo == -1 ? s.pageMarks[pageNo] : s.formMarks[strNo])[opeNo] = &mark;
    return mark;
}

bool CTaggedPdfMaker::IsMarked(int pageNo, int strNo, int opeNo) const {
    const auto& byContent = strNo == -1 ? m_state->pageMarks : m_state->formMarks;
    // Looks up with find so that asking about a page or form never creates an empty entry for it.
    const auto it = byContent.find(strNo == -1 ? pageNo : strNo);
    return it != byContent.end() && it->second.count(opeNo) != 0;
}

// True only when the operator is the very one the mark ends with, so several runs of one operator
// share a mark. Runs with operators 12, 12 and 15 give two marks, at 12 and at 15.
bool CTaggedPdfMaker::CanExtendMark(const CTagMark& mark, int strNo, int opeNo) const {
    return mark.GetStrNo() == strNo && mark.GetLastOpeNo() == opeNo;
}

// A paragraph without lines or without runs counts as blank too; TagParagraphs drops those without
// lines before asking. The text is tested by UTF-16 unit, and half of a surrogate pair is no white
// space, so such characters count as text.
bool CTaggedPdfMaker::IsBlankParagraph(const QXPDFXMLReaderNS::QxpParagraph& paragraph) {
    for (int l = 0; l < paragraph.getNumberOfLines(); ++l) {
        const QXPDFXMLReaderNS::QxpLine& line = paragraph.getLine(l);
        for (int r = 0; r < line.getNumberOfRuns(); ++r) {
            const icu::UnicodeString text = line.getRun(r).getCharacters();
            for (int32_t i = 0; i < text.length(); ++i)
                if (!u_isUWhiteSpace(text.charAt(i))) return false;
        }
    }
    return true;
}

// Works from the innermost forms outwards: the forms drawn by this one are settled first, because
// marks inside any of them decide how this one may be marked. It relies on the structure walk
// having filed all form marks, since the result is kept and later marks would not change it.
CTaggedPdfMaker::State::FormInfo::Mode CTaggedPdfMaker::State::FormMode(int objectNo, int pageNo, int depth) {
    FormInfo& info = forms[objectNo];
    if (info.read) return info.mode;
    // A form met again while it is still being read draws itself; Plain ends the recursion there.
    // This answer is not stored, so the outer call still settles the form's mode.
    if (info.reading || depth > kMaxFormDepth) return FormInfo::Plain;
    QPDFObjectHandle stream = FormObject(objectNo);
    QXPtr<QXPDFNS::QXPDFPage> page = document->getPage(pageNo);
    if (!stream.isStream() || !page) return FormInfo::Plain;
    info.reading = true;
    QXPtr<QXPDFNS::QXPDFForm> form(new QXPDFNS::QXPDFForm(QXPDFNS::QXPDFObject(document->getDocData(), stream)));
    ContentMarker marker;
    if (QXPtr<QXPDFNS::QXPDFContent> content = page->beginContent(form.get(), nullptr)) marker.Read(*content);
    std::vector<int> nested;
    for (const PaintStep& step : marker.Steps())
        if (step.kind == PaintStep::Form && step.form.objectNumber > 0) nested.push_back(step.form.objectNumber);
    bool nestedMarks = false;
    for (int n : nested)
        if (FormMode(n, pageNo, depth + 1) != FormInfo::Plain) nestedMarks = true;

    FormInfo::Mode mode = FormInfo::Plain;
    const CTagMark* whole = nullptr;
    if (auto own = formMarks.find(objectNo); own != formMarks.end() && !own->second.empty()) {
        mode = FormInfo::Whole;
        // Compares elements and finds the mark of lowest rank in one pass. Marks of elements 5, 5
        // and 8 give Inner, because the third differs, and nothing later in the loop turns Inner
        // back into Whole. Marks of element 5 alone, with ranks 9 and 4, give Whole, represented
        // by the mark of rank 4.
        for (const auto& [opeNo, mark] : own->second) {
            if (whole && mark->GetElement() != whole->GetElement()) mode = FormInfo::Inner;
            if (!whole || mark->GetRank() < whole->GetRank()) whole = mark;
        }
    }
    // Overrides both other modes: a form without marks of its own becomes Inner when it draws a
    // form that has some.
    if (nestedMarks) mode = FormInfo::Inner;
    FormInfo& done = forms[objectNo];
    done.reading = false;
    done.read = true;
    done.mode = mode;
    done.whole = mode == FormInfo::Whole ? whole : nullptr;
    done.nested = std::move(nested);
    return mode;
}

namespace {

// Notes that page draws the form and every form inside it.
void NoteFormOnPage(CTaggedPdfMaker::State& s, int objectNo, int pageNo, int depth) {
    if (depth > kMaxFormDepth) return;
    auto& info = s.forms[objectNo];
    // A page already noted ends the descent, which also stops forms that draw each other in a
    // circle.
    if (!info.pages.insert(pageNo).second) return;
    const std::vector<int> nested = info.nested;
    for (int n : nested) NoteFormOnPage(s, n, pageNo, depth + 1);
}

// The steps of a content cut into sequences with their begin marks; content marks get their
// MCIDs and become kids of their elements. strNo: -1 for a page's content, else the form's
// object number; pages: the pages that draw the form (a mark of another page is not taken).
struct MarkedContent {
    std::vector<MarkSequence> sequences;
    std::vector<std::string> begins;
};

// First gives each step a claiming mark and a group, then lets the marker cut the groups into
// sequences, and last writes one begin mark per sequence. The two vectors of the result run in
// parallel, so every branch of the last loop must add exactly one begin.
MarkedContent MarkSteps(CTaggedPdfMaker& maker, CTaggedPdfMaker::State& s, const ContentMarker& marker, int pageNo,
                        int strNo, bool artifacts) {
    const std::map<int, CTagMark*>* marks = nullptr;
    if (strNo == -1) {
        if (auto it = s.pageMarks.find(pageNo); it != s.pageMarks.end()) marks = &it->second;
    } else if (auto it = s.formMarks.find(strNo); it != s.formMarks.end()) {
        marks = &it->second;
    }
    const std::set<int>* pages = strNo == -1 ? nullptr : &s.forms[strNo].pages;

    const std::vector<PaintStep>& steps = marker.Steps();
    std::vector<int> groups(steps.size(), ContentMarker::kNoMark);
    std::vector<const CTagMark*> claims(steps.size(), nullptr);
    for (size_t i = 0; i < steps.size(); ++i) {
        const PaintStep& step = steps[i];
        const CTagMark* claim = nullptr;
        if (step.kind == PaintStep::Form && step.form.objectNumber > 0) {
            const int form = step.form.objectNumber;
            const auto mode = s.FormMode(form, pageNo);
            NoteFormOnPage(s, form, pageNo, 0);
            // A form marked inside is no step of this content: a mark around it would hold
            // those marks.
            if (mode == CTaggedPdfMaker::State::FormInfo::Inner) continue;
            auto& info = s.forms[form];
            // A page may take the form's content only if the mark belongs to that page; a form may
            // take it if the mark's page is among the pages that draw the outer form.
            const bool onItsPage = info.whole && (pages ? pages->count(info.whole->GetPageNo()) != 0
                                                        : info.whole->GetPageNo() == pageNo);
            if (mode == CTaggedPdfMaker::State::FormInfo::Whole && !info.wholeUsed && onItsPage) {
                claim = info.whole;
                // Lets a single drawing carry the element's content. A later drawing falls through
                // to the mark of its own operator, if one is filed, and otherwise becomes an
                // artifact.
                info.wholeUsed = true;
            }
        }
        if (!claim) claim = ClaimOf(marker, step, marks);
        if (claim && pages && !pages->count(claim->GetPageNo())) claim = nullptr;
        claims[i] = claim;
        if (claim) groups[i] = claim->GetElement();
        else if (artifacts) groups[i] = kArtifact;
    }

    std::vector<int> ranks(steps.size(), 0);
    for (size_t i = 0; i < steps.size(); ++i)
        if (claims[i]) ranks[i] = claims[i]->GetRank();
    MarkedContent result;
    result.sequences = marker.Sequences(groups, ranks);
    for (const MarkSequence& q : result.sequences) {
        if (q.group == kArtifact) {
            result.begins.push_back("/Artifact BMC");
            continue;
        }
        // Only a claim can give a step a group other than the artifact one, so the first step of
        // such a sequence has a mark to read.
        const CTagMark* first = claims[size_t(q.firstStep)];
        // Blank paragraphs get a box but no MCID, so they neither use up a number nor enter the
        // parent lists.
        if (q.group < 0) {
            result.begins.push_back(BeginLayout(*first));
            continue;
        }
        // The kid takes the lowest rank among its steps, which is the earliest place in the
        // structure walk: ranks 7, 4 and 9 give 4. Steps without a claim are passed over.
        int rank = first->GetRank();
        for (int k = q.firstStep; k <= q.lastStep; ++k)
            if (claims[size_t(k)]) rank = std::min(rank, claims[size_t(k)]->GetRank());
        const int mcid = maker.NextMcid(pageNo, strNo);
        tagged::StructNode& node = s.tree.Node(q.group);
        result.begins.push_back(BeginMarked(node.type, mcid));
        node.kids.push_back(tagged::StructKid{strNo == -1 ? pageNo : first->GetPageNo(), strNo, mcid, rank});
        std::vector<int>& parents = strNo == -1 ? s.pageParents[pageNo] : s.formParents[strNo];
        // The list is indexed by MCID and holds element numbers; -1 fills entries that have no
        // element yet.
        if (parents.size() <= size_t(mcid)) parents.resize(size_t(mcid) + 1, -1);
        parents[size_t(mcid)] = q.group;
    }
    return result;
}

} // namespace

// Must run for all pages before any MarkFormContent, because marking a page is what notes the
// forms it draws. A missing page or unreadable content yields Done and does not stop the output,
// while Failed makes TagDocument give up before writing.
int CTaggedPdfMaker::MarkPageContent(int pageNo) {
    State& s = *m_state;
    try {
        QXPtr<QXPDFNS::QXPDFPage> page = s.document->getPage(pageNo);
        if (!page) return Done;
        ContentMarker marker;
        QXPtr<QXPDFNS::QXPDFContent> content = page->beginContent();
        // A content that cannot be read to its end is left as it is: writing back what was
        // read would lose the rest.
        if (!content || !marker.Read(*content)) return Done;
        content = nullptr;
        const MarkedContent marked = MarkSteps(*this, s, marker, pageNo, -1, true);
        // Without new sequences the content is rewritten only to take out old marks.
        if (marked.sequences.empty() && !marker.HasOldMarks()) return Done;
        QXPtr<QXPDFNS::QXPDFContent> out(new QXPDFNS::QXPDFContent(page.get()));
        out->append(marker.Write(marked.sequences, marked.begins), false);
        return page->setContent(out.get()) ? Done : Failed;
    } catch (const std::exception&) {
        return Failed;
    }
}

int CTaggedPdfMaker::MarkFormContent(int objectNo) {
    State& s = *m_state;
    try {
        const auto it = s.forms.find(objectNo);
        QPDFObjectHandle stream = s.FormObject(objectNo);
        if (it == s.forms.end() || it->second.pages.empty() || !stream.isStream()) return Done;
        // The lowest page number that draws the form stands in for all of them; the form's content
        // is read only once, through that page.
        const int pageNo = *it->second.pages.begin();
        QXPtr<QXPDFNS::QXPDFPage> page = s.document->getPage(pageNo);
        if (!page) return Done;
        QXPtr<QXPDFNS::QXPDFForm> form(new QXPDFNS::QXPDFForm(QXPDFNS::QXPDFObject(s.document->getDocData(), stream)));
        ContentMarker marker;
        QXPtr<QXPDFNS::QXPDFContent> content = page->beginContent(form.get(), nullptr);
        if (!content || !marker.Read(*content)) return Done;
        content = nullptr;
        // Only a form marked inside gets marks; any other is marked where it is drawn, and
        // loses its old marks all the same.
        const bool inner = s.FormMode(objectNo, pageNo) == State::FormInfo::Inner;
        if (!inner && !marker.HasOldMarks()) return Done;
        const MarkedContent marked = inner ? MarkSteps(*this, s, marker, pageNo, objectNo, true) : MarkedContent{};
        if (marked.sequences.empty() && !marker.HasOldMarks()) return Done;
        QXPtr<QXPDFNS::QXPDFContent> out(new QXPDFNS::QXPDFContent());
        out->append(marker.Write(marked.sequences, marked.begins), false);
        return form->setContent(out.get()) ? Done : Failed;
    } catch (const std::exception&) {
        return Failed;
    }
}
