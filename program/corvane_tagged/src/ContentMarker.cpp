#include "ContentMarker.h"

#include "qxpdf/QXPDFContent.h"
#include "qxpdf/QXPDFOperators.h"

using QXCommonNS::QXPtr;
using namespace QXPDFNS;

namespace tagged {

namespace {

using E = QXPDFNameEnum;

// A begin mark of an earlier tagging: an artifact, or a mark that ties content to a structure
// element through its MCID.
bool IsOldTaggingMark(const QXPDFOperator& op) {
    if (op.getNameOperand(0) == E::Artifact) return true;
    if (!op.isA(QXPDFOperatorBeginMarkedContentProperty::TYPE_ID)) return false;
    const QXPtr<QXPDFObject> properties = static_cast<const QXPDFOperatorBeginMarkedContentProperty&>(op).getProperty();
    return properties && properties->isDictionary() && properties->hasKey(QXPDFName(E::MCID));
}

// The frames that a mark must nest with.
struct Frame {
    enum Kind {
        Save,
        TextObject,
        Marked
    };
    Kind kind;
    int id;
};

class Contexts {
public:
    int Current() const { return m_stack.empty() ? 0 : m_stack.back().id; }
    int Push(Frame::Kind kind) {
        m_stack.push_back(Frame{kind, ++m_next});
        return m_next;
    }
    // Closes the innermost frame of that kind and whatever was opened inside it; nothing when
    // none is open (an unbalanced closing operator).
    void Pop(Frame::Kind kind) {
        for (size_t i = m_stack.size(); i-- > 0;) {
            if (m_stack[i].kind != kind) continue;
            m_stack.resize(i);
            return;
        }
    }

private:
    std::vector<Frame> m_stack;
    int m_next = 0;
};

// The properties of an old tagging mark that say how its content reads (its replacement text,
// alternate description, expansion, language), without the MCID that tied it to the old
// structure; "" when it has none of them.
std::string ReadingProperties(const QXPDFOperator& op) {
    if (op.getNameOperand(0) == E::Artifact || !op.isA(QXPDFOperatorBeginMarkedContentProperty::TYPE_ID)) return {};
    const QXPtr<QXPDFObject> properties = static_cast<const QXPDFOperatorBeginMarkedContentProperty&>(op).getProperty();
    if (!properties || !properties->isDictionary()) return {};
    const QXPDFOperand dict = QXPDFOperand::fromObject(*properties);
    std::vector<QXPDFOperand> kept;
    const std::vector<QXPDFOperand>& items = dict.getItems();
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        const std::string& key = items[i].getBytes();
        if (key != "ActualText" && key != "Alt" && key != "E" && key != "Lang") continue;
        kept.push_back(items[i]);
        kept.push_back(items[i + 1]);
    }
    if (kept.empty()) return {};
    std::string out = "/Span ";
    QXPDFOperand::makeDictionary(std::move(kept)).serialize(out);
    return out + " BDC";
}

} // namespace

bool ContentMarker::Read(QXPDFContent& content) {
    m_opNos.clear();
    m_text.clear();
    m_textEnds.clear();
    m_dropped.clear();
    m_replaced.clear();
    m_steps.clear();
    m_oldMarks = false;

    Contexts contexts;
    // The open marks of the content: left out, or kept (the index of their begin, in m_replaced
    // when kept for its reading properties, and their frame; a kept mark stays only when it nests
    // with the save levels and text objects around it).
    struct OpenMark {
        bool dropped = false;
        int begin = -1;
        int frame = 0;
    };
    std::vector<OpenMark> openMarks;
    int pathStart = -1;
    int imageStart = -1;
    int pathContext = 0;
    while (QXPtr<QXPDFOperator> op = content.nextOperator(OC_All)) {
        if (m_opNos.size() >= kMaxOperators) return false;
        const int index = int(m_opNos.size());
        m_opNos.push_back(op->getOperatorNo());
        // The data operator of an inline image writes the whole image up to its EI.
        if (op->getOperatorEnum() != E::EI) op->serialize(m_text);
        m_textEnds.push_back(m_text.size());
        m_dropped.push_back(false);
        const uint32_t category = op->getOperatorCategory();
        const E e = op->getOperatorEnum();
        const auto step = [&](PaintStep::Kind kind, int first) {
            PaintStep s;
            s.kind = kind;
            s.first = first;
            s.last = index;
            s.context = kind == PaintStep::Path && first != index ? pathContext : contexts.Current();
            m_steps.push_back(s);
            return &m_steps.back();
        };
        if (category & OC_PathConstruction) {
            if (pathStart < 0) {
                pathStart = index;
                pathContext = contexts.Current();
            }
            continue;
        }
        if (category & OC_Clipping) continue; // W and W* stand between a path and its painting
        if (category & OC_PathPainting) {
            if (e != E::n) step(PaintStep::Path, pathStart >= 0 ? pathStart : index);
            pathStart = -1;
            continue;
        }
        // A path is built and painted within one level: anything that opens or closes one, or
        // paints, ends a path still being built (it paints nothing). State operators between
        // (which some writers put there) leave it be, so the mark still begins before it.
        if (!(category & (OC_GeneralGraphicsState | OC_Color))) pathStart = -1;
        switch (e) {
        case E::q: contexts.Push(Frame::Save); break;
        case E::Q: contexts.Pop(Frame::Save); break;
        case E::BT: contexts.Push(Frame::TextObject); break;
        case E::ET: contexts.Pop(Frame::TextObject); break;
        case E::BMC:
        case E::BDC:
            if (IsOldTaggingMark(*op)) {
                m_oldMarks = true;
                // What says how the content reads stays, as a mark of no element.
                if (std::string kept = ReadingProperties(*op); !kept.empty()) {
                    m_replaced[index] = std::move(kept);
                    openMarks.push_back(OpenMark{false, index, contexts.Push(Frame::Marked)});
                    break;
                }
                m_dropped.back() = true;
                openMarks.push_back(OpenMark{true});
            } else {
                openMarks.push_back(OpenMark{false, index, contexts.Push(Frame::Marked)});
            }
            break;
        case E::EMC: {
            const OpenMark mark = openMarks.empty() ? OpenMark{true} : openMarks.back();
            if (!openMarks.empty()) openMarks.pop_back();
            if (mark.dropped || contexts.Current() != mark.frame) {
                // The end of a left-out mark, of one that ends nothing, or of a kept one that does
                // not nest with the save levels and text objects (which goes too: its begin and
                // end are both left out, as marks written around ours must nest).
                m_dropped.back() = true;
                m_oldMarks = true;
                if (!mark.dropped) {
                    m_replaced.erase(mark.begin);
                    m_dropped[size_t(mark.begin)] = true;
                }
            } else {
                contexts.Pop(Frame::Marked);
            }
            break;
        }
        case E::BI: imageStart = index; break;
        case E::EI:
            if (imageStart >= 0) step(PaintStep::InlineImage, imageStart);
            imageStart = -1;
            break;
        case E::sh: step(PaintStep::Shading, index); break;
        default:
            if (category & OC_TextShowing) {
                step(PaintStep::Text, index);
            } else if (category & (OC_XObjectImage | OC_XObjectPS)) {
                step(PaintStep::Image, index);
            } else if (category & OC_XObjectForm) {
                PaintStep* s = step(PaintStep::Form, index);
                if (op->isA(QXPDFOperatorXObject::TYPE_ID)) s->form = static_cast<const QXPDFOperatorXObject&>(*op).getObjectId();
            }
            break;
        }
    }
    // A kept mark still open at the end of the content ends nothing: it goes.
    for (const OpenMark& mark : openMarks) {
        if (mark.dropped) continue;
        m_replaced.erase(mark.begin);
        m_dropped[size_t(mark.begin)] = true;
        m_oldMarks = true;
    }
    return content.isAtEnd();
}

std::vector<MarkSequence> ContentMarker::Sequences(const std::vector<int>& groups, const std::vector<int>& ranks) const {
    std::vector<MarkSequence> sequences;
    bool open = false;
    for (int i = 0; i < int(m_steps.size()); ++i) {
        const int group = i < int(groups.size()) ? groups[size_t(i)] : kNoMark;
        if (group == kNoMark) {
            open = false;
            continue;
        }
        MarkSequence* last = open ? &sequences.back() : nullptr;
        const auto rank = [&ranks](int step) { return step < int(ranks.size()) ? ranks[size_t(step)] : 0; };
        if (last && last->group == group && m_steps[size_t(last->lastStep)].context == m_steps[size_t(i)].context &&
            rank(i) >= rank(last->lastStep)) {
            last->lastStep = i;
            continue;
        }
        sequences.push_back(MarkSequence{i, i, group});
        open = true;
    }
    return sequences;
}

std::string ContentMarker::Write(const std::vector<MarkSequence>& sequences, const std::vector<std::string>& begins) const {
    // Operator index -> the sequences that begin before it or end after it.
    std::vector<int> beginAt(m_opNos.size(), -1), endsAfter(m_opNos.size(), 0);
    for (size_t s = 0; s < sequences.size(); ++s) {
        const MarkSequence& q = sequences[s];
        beginAt[size_t(m_steps[size_t(q.firstStep)].first)] = int(s);
        endsAfter[size_t(m_steps[size_t(q.lastStep)].last)] += 1;
    }
    std::string out;
    for (size_t i = 0; i < m_opNos.size(); ++i) {
        if (beginAt[i] >= 0 && size_t(beginAt[i]) < begins.size()) {
            out += begins[size_t(beginAt[i])];
            out += '\n';
        }
        const size_t textBegin = i == 0 ? 0 : m_textEnds[i - 1];
        if (const auto kept = m_replaced.find(int(i)); kept != m_replaced.end()) {
            out += kept->second;
            out += '\n';
        } else if (!m_dropped[i] && m_textEnds[i] > textBegin) {
            out.append(m_text, textBegin, m_textEnds[i] - textBegin);
            out += '\n';
        }
        for (int n = 0; n < endsAfter[i]; ++n) out += "EMC\n";
    }
    return out;
}

} // namespace tagged
