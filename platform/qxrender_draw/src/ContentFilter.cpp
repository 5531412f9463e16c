#include "ContentFilter.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qxpdf/QXPDFLib.h"

namespace QXRenderNS {

using namespace QXPDFNS;
using QXCommonNS::QXPtr;

namespace {

class Filter {
public:
    Filter(QXPDF& pdf, QXPDFPage& page, const HideRules& rules) : m_pdf(pdf), m_page(page), m_rules(rules) {}

    // The content rewritten; writer registers the resources of form copies.
    std::string rewrite(QXPDFContent& content, bool inArtifact, QXPDFContent& writer);
    // Forms are read as the page draws them (parent: the content that draws it, null for an
    // annotation's appearance), so their nesting and the page's work budget are bounded.
    void rewriteForm(QXPDFForm& form, QXPDFContent* parent, bool inArtifact);
    // Forms rewritten in place hold what is not artifact content; copies hold artifact content.
    QXPDFName formCopy(QXPDFForm& form, QXPDFContent& parent, QXPDFContent& writer);

private:
    bool hidden(bool text, bool artifact) const {
        if (text ? m_rules.text : m_rules.nonText) return true;
        return artifact ? m_rules.artifacts : m_rules.nonArtifacts;
    }

    QXPDF& m_pdf;
    QXPDFPage& m_page;
    HideRules m_rules;
    std::set<std::pair<int, int>> m_done;                     // forms rewritten in place
    std::map<std::pair<int, int>, QXPtr<QXPDFForm>> m_copies; // artifact copies of forms
};

bool isArtifactTag(const QXPDFOperator& op) { return op.getNameOperand(0) == QXPDFName("Artifact"); }

std::string Filter::rewrite(QXPDFContent& content, bool inheritedArtifact, QXPDFContent& writer) {
    std::string out;
    std::vector<bool> marks; // whether each open marked-content section is an artifact
    int artifactDepth = 0;
    bool skipEI = false;
    while (QXPtr<QXPDFOperator> op = content.nextOperator(OC_All)) {
        const bool artifact = inheritedArtifact || artifactDepth > 0;
        const QXPDFNameEnum e = op->getOperatorEnum();
        switch (e) {
        case QXPDFNameEnum::BMC:
        case QXPDFNameEnum::BDC:
            marks.push_back(isArtifactTag(*op));
            if (marks.back()) ++artifactDepth;
            break;
        case QXPDFNameEnum::EMC:
            if (!marks.empty()) {
                if (marks.back()) --artifactDepth;
                marks.pop_back();
            }
            break;
        default: break;
        }

        if (op->isCategory(OC_TextShowing) && hidden(true, artifact)) {
            // ' and " move to the next line (and " sets the spacings) before they show.
            if (e == QXPDFNameEnum::Quote) out += "T*\n";
            else if (e == QXPDFNameEnum::DoubleQuote && op->getOperandCount() >= 3)
                out += QXPDFOperator(QXPDFNameEnum::Tw, {op->getOperand(0)}).serialize() + " " +
                       QXPDFOperator(QXPDFNameEnum::Tc, {op->getOperand(1)}).serialize() + " T*\n";
            continue;
        }
        if (op->isCategory(OC_PathPainting) && e != QXPDFNameEnum::n && hidden(false, artifact)) {
            out += "n\n";
            continue;
        }
        if (op->isCategory(OC_Shading | OC_XObjectImage) && hidden(false, artifact)) continue;
        if (op->isCategory(OC_InlineImage)) {
            if (e == QXPDFNameEnum::BI) skipEI = hidden(false, artifact);
            if (skipEI || e == QXPDFNameEnum::EI) continue; // ID writes the image through EI
            if (e == QXPDFNameEnum::ID) {
                out += "BI\n";
                op->serialize(out);
                out += '\n';
                continue;
            }
        }
        if (QXPtr<QXPDFOperatorXObjectForm> formOp = op) {
            QXPtr<QXPDFForm> form = formOp->getForm();
            if (form) {
                if (artifact && (m_rules.artifacts || m_rules.nonArtifacts)) {
                    if (m_rules.artifacts) continue;
                    // Everything the form draws is artifact content here: a copy of it is
                    // rewritten as such (the form itself is rewritten as content that is not).
                    const QXPDFName name = formCopy(*form, content, writer);
                    if (name.isEmpty()) continue;
                    out += QXPDFOperator(QXPDFNameEnum::Do, {QXPDFOperand::makeName(name)}).serialize() + "\n";
                    continue;
                }
                rewriteForm(*form, &content, false);
            }
        }
        op->serialize(out);
        out += '\n';
    }
    return out;
}

void Filter::rewriteForm(QXPDFForm& form, QXPDFContent* parent, bool inArtifact) {
    const QXPDFObjectIdPair id = form.getObjectId();
    if (!id.isIndirect() || !m_done.insert({id.objectNumber, id.generation}).second) return;
    QXPtr<QXPDFContent> content = m_page.beginContent(&form, parent);
    if (!content) return;
    QXPDFContent writer(&form);
    const std::string text = rewrite(*content, inArtifact, writer);
    writer.append(text, false);
    form.setContent(&writer);
}

QXPDFName Filter::formCopy(QXPDFForm& form, QXPDFContent& parent, QXPDFContent& writer) {
    const QXPDFObjectIdPair id = form.getObjectId();
    if (!id.isIndirect()) return {};
    QXPtr<QXPDFForm>& copy = m_copies[{id.objectNumber, id.generation}];
    if (!copy) {
        copy = new QXPDFForm(m_pdf);
        copy->setBBox(form.getBBox());
        copy->setMatrix(form.getMatrix());
        if (QXPtr<QXPDFObject> resources = form.getResources()) copy->setResources(*resources);
        QXPtr<QXPDFContent> content = m_page.beginContent(&form, &parent);
        if (!content) return {};
        QXPDFContent inner(copy.get());
        const std::string text = rewrite(*content, true, inner);
        inner.append(text, false);
        copy->setContent(&inner);
    }
    return writer.setResourceForm(*copy);
}

// The streams of an appearance entry (/N, /D, /R): a stream or a dictionary of streams.
void appearanceStreams(const QXPtr<QXPDFObject>& entry, std::vector<QXPtr<QXPDFObject>>& out) {
    if (!entry) return;
    if (entry->isStream()) {
        out.push_back(entry);
        return;
    }
    if (!entry->isDictionary()) return;
    for (const QXPDFName& key : entry->getKeys())
        if (QXPtr<QXPDFObject> s = entry->getKey(key); s && s->isStream()) out.push_back(s);
}

} // namespace

bool filterFirstPage(QXPDF& pdf, const HideRules& rules) {
    QXPtr<QXPDFPage> page = pdf.getPage(1);
    if (!page) return false;
    Filter filter(pdf, *page, rules);
    QXPtr<QXPDFContent> content = page->beginContent();
    QXPDFContent writer(page.get());
    const std::string text = filter.rewrite(*content, false, writer);
    writer.append(text, false);
    if (!page->setContent(&writer)) return false;

    QXPtr<QXPDFObject> pageDict = page->getQXPDFObject();
    QXPtr<QXPDFObject> annots = pageDict ? pageDict->getKey(QXPDFName("Annots")) : nullptr;
    const int n = annots ? annots->getArraySize() : 0;
    for (int i = 0; i < n; ++i) {
        QXPtr<QXPDFObject> annot = annots->getArrayItem(i);
        QXPtr<QXPDFObject> ap = annot ? annot->getKey(QXPDFName("AP")) : nullptr;
        if (!ap) continue;
        std::vector<QXPtr<QXPDFObject>> streams;
        for (const char* key : {"N", "D", "R"}) appearanceStreams(ap->getKey(QXPDFName(key)), streams);
        for (const QXPtr<QXPDFObject>& s : streams) {
            QXPDFForm form(*s);
            filter.rewriteForm(form, nullptr, false);
        }
    }
    return true;
}

} // namespace QXRenderNS
