#include "QXPDFEditContentWriter.h"

#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "QXPDFEditClipImpl.h"

using QXCommonNS::QXPtr;

namespace QXPDFEditNS {

QXPDFEditContentWriter::QXPDFEditContentWriter(QXPDFEditContentImpl& content, QXPDFEditContentImpl& writer)
    : c(content), w(writer) {
}

void QXPDFEditContentWriter::openCounts(int& saves, int& restores) const {
    saves = restores = 0;
    const QXPDFEditContentImpl* x = &c;
    for (int depth = 0; x && depth <= QXPDFEDIT_MAX_MARK_DEPTH + 1; ++depth) {
        saves += x->writtenSaveCount;
        restores += x->writtenRestoreCount;
        if (x == &w)
            return;
        x = x->parentContent();
    }
    if (&c != &w) {
        saves += w.writtenSaveCount;
        restores += w.writtenRestoreCount;
    }
}

void QXPDFEditContentWriter::writeRestore() {
    if (QXPDFNS::QXPDFContent* out = w.getTarget())
        out->append("Q", true);
    c.writtenRestoreCount += 1;
}

void QXPDFEditContentWriter::writeClip(QXPDFEditElementImpl* e, QXPtr<QXPDFEditClip>& lastSeen) {
    QXPDFEditClipImpl* k = e->getClipImpl();
    if (!k || k->count() == 0) {
        lastSeen = nullptr;
        return;
    }
    if (e->clip != w.lastClipWritten) {
        for (int j = 0; j < k->count(); ++j) {
            QXPDFEditElementImpl* p = k->elementImpl(j);
            if (p->referenceCount > 1) {
                auto it = w.sharedClipUses.find(p->opeNo);
                if (it == w.sharedClipUses.end())
                    w.sharedClipUses[p->opeNo] = int(p->referenceCount);
                else if (it->second <= 2)
                    w.sharedClipUses.erase(it);
                else
                    it->second -= 1;
            }
            if (!e->clipFromParse && (!lastSeen || !lastSeen->isSameClip(e->clip.get())))
                p->written = false;
            if (!p->written) {
                p->writingClip = k;
                p->ownerContent = &c;
                p->writeClipPrologue(&w, e->parsed || k->innerCmFlag(j));
                p->writeElement(&w, nullptr);
                p->written = true;
                w.writtenClipElements.push_back(k->elements[size_t(j)]);
            }
        }
        w.lastClipWritten = e->clip;
    }
    lastSeen = e->clip;
}

void QXPDFEditContentWriter::write(QXPDFEditElementImpl* previous) {
    // The counts of a nested content move to the writer as soon as they are made, so that the
    // writer's counts always tell how many q are open in what has been written (a container's own
    // writer reads them there); this content keeps its own tally for closing its levels.
    int ownSaves = 0, ownRestores = 0;
    auto flush = [&]() {
        ownSaves += c.writtenSaveCount;
        ownRestores += c.writtenRestoreCount;
        if (&c == &w)
            return;
        w.writtenSaveCount += c.writtenSaveCount;
        w.writtenRestoreCount += c.writtenRestoreCount;
        c.writtenSaveCount = 0;
        c.writtenRestoreCount = 0;
    };
    flush();
    QXPtr<QXPDFEditClip> lastSeen;
    for (int i = 0; i < c.getElementCount(); ++i) {
        QXPtr<QXPDFEditElement> keep = c.elements[size_t(i)];
        QXPDFEditElementImpl* e = keep->getImpl();
        if (e->written)
            continue;
        e->ownerContent = &c;
        writeClip(e, lastSeen);
        e->writePrologue(&w);
        flush();
        e->writeElement(&w, i > 0 ? c.elementBefore(i) : previous);
        int saves = 0, restores = 0;
        openCounts(saves, restores);
        for (int n = 0; n < e->qAfter && restores + n < saves; ++n)
            writeRestore();
        flush();
    }
    if (!c.container || &c == &w) {
        // The end of a page or form content closes every q still open.
        int saves = 0, restores = 0;
        openCounts(saves, restores);
        for (int n = restores; n < saves; ++n)
            writeRestore();
    } else if (c.parentContent() == &w && !w.elements.empty() &&
               w.elements.back().get() == static_cast<QXPDFEditElement*>(c.container)) {
        // A nested content may already have closed some of these levels (a Q inside an inner
        // sequence restoring a q of this one): never more Q than are open.
        int saves = 0, restores = 0;
        openCounts(saves, restores);
        for (int n = 0; n < ownSaves - ownRestores && restores + n < saves; ++n)
            writeRestore();
    }
    flush();
}

} // namespace QXPDFEditNS
