// Writes a QXPDFEditContent back as operators: for each element the clipping paths that have to
// be (re)established, its prologue (q, state and cm operators), its own operators and the Q it
// closes, never more Q than q written; at the end of a page or form content every q still open
// is closed, so the stream is balanced whatever was edited.
#pragma once

#include "QXPDFEditContentImpl.h"

namespace QXPDFEditNS {

class QXPDFEditContentWriter {
public:
    // content: the content whose elements are written; writer: the top-level content being written
    // (its target receives the text; it keeps the clip state of the write).
    QXPDFEditContentWriter(QXPDFEditContentImpl& content, QXPDFEditContentImpl& writer);

    // previous: the element written just before the first one (for nested contents).
    void write(QXPDFEditElementImpl* previous);

private:
    void writeClip(QXPDFEditElementImpl* e, QXCommonNS::QXPtr<QXPDFEditClip>& lastSeen);
    // Saves and restores written so far by this content, the writer and the contents between.
    void openCounts(int& saves, int& restores) const;
    void writeRestore();

    QXPDFEditContentImpl& c;
    QXPDFEditContentImpl& w;
};

} // namespace QXPDFEditNS
