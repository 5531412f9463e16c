/*
 * Shows progress on a QProgressBar or as dots on a text stream. The bar classes do nothing without
 * a bar, and CRVProgressKeeper shows its bar for as long as the keeper lives.
 */
#include "brasken/CRVProgress.h"

#include <algorithm>
#include <iostream>

#include <QProgressBar>

int offsetProgressPos(QProgressBar* bar, int delta) {
    // A reset bar holds a value below its minimum, so counting starts from the minimum. With a
    // range of 0 to 100, moving 95 by 10 sets 100 and returns 95.
    const int previous = bar->value() < bar->minimum() ? bar->minimum() : bar->value();
    const long long next = std::clamp<long long>((long long)previous + delta, bar->minimum(), bar->maximum());
    bar->setValue(int(next));
    return previous;
}

CRVProgressCmd::CRVProgressCmd() : m_out(&std::cout) {}

void CRVProgressCmd::SetStatus(const QString& text) {
    *m_out << '\n'
           << text.toStdString() << '\n';
    m_out->flush();
}

int CRVProgressCmd::OffsetPos(int) {
    *m_out << '.';
    m_out->flush();
    return 0;
}

void CRVProgressCtrl::SetRange(int lower, int upper) {
    if (!m_bar) return;
    m_bar->setRange(lower, std::max(lower, upper));
    m_bar->setValue(lower);
}

int CRVProgressCtrl::OffsetPos(int delta) { return m_bar ? offsetProgressPos(m_bar, delta) : 0; }

CRVProgressKeeper::CRVProgressKeeper(QProgressBar* bar) : m_bar(bar) {
    if (!m_bar) return;
    m_bar->setValue(std::clamp(1, m_bar->minimum(), m_bar->maximum()));
    m_bar->show();
}

CRVProgressKeeper::~CRVProgressKeeper() {
    if (m_bar) m_bar->hide();
}
