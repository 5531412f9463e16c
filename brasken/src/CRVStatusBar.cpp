/*
 * Builds a status bar from panes that are labels or tool buttons, with one progress bar laid over
 * a chosen pane. Callers reach a pane by its index in m_panes, which CommandToIndex finds from an
 * id. The progress bar is outside the bar's layout, so it is put back over its pane after a resize
 * or layout request, once SetProgressBarIndex has chosen one.
 */
#include "brasken/CRVStatusBar.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include "brasken/CRVProgress.h"

CRVStatusBar::CRVStatusBar(QWidget* parent) : QStatusBar(parent), m_progress(new QProgressBar(this)) {
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->hide();
    setSizeGripEnabled(false);
}

CRVStatusBar::~CRVStatusBar() = default;

// The index returned counts panes in order of adding, not from left to right: stretching panes go
// to the left, the others to the right end.
int CRVStatusBar::addPaneWidget(int id, QWidget* widget, QMargins padding, bool stretch) {
    widget->setContentsMargins(padding);
    if (stretch)
        addWidget(widget, 1);
    else
        addPermanentWidget(widget);
    m_panes.append({id, widget});
    return int(m_panes.size()) - 1;
}

int CRVStatusBar::AddPane(int id, const QString& text, QMargins padding, bool stretch) {
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    return addPaneWidget(id, label, padding, stretch);
}

int CRVStatusBar::AddButtonPane(int id, const QString& text, const QString& toolTip, QMargins padding) {
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, id] { emit commandTriggered(id); });
    return addPaneWidget(id, button, padding, false);
}

int CRVStatusBar::CommandToIndex(int id) const {
    // With a repeated id the first pane added wins.
    for (int i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id) return i;
    return -1;
}

int CRVStatusBar::GetItemID(int index) const {
    return index >= 0 && index < m_panes.size() ? m_panes[index].id : -1;
}

QWidget* CRVStatusBar::GetPane(int index) const {
    return index >= 0 && index < m_panes.size() ? m_panes[index].widget : nullptr;
}

void CRVStatusBar::SetPaneText(int index, const QString& text) {
    QWidget* w = GetPane(index);
    if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
    if (auto* button = qobject_cast<QToolButton*>(w)) button->setText(text);
}

QString CRVStatusBar::GetPaneText(int index) const {
    QWidget* w = GetPane(index);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QToolButton*>(w)) return button->text();
    return QString();
}

QRect CRVStatusBar::GetItemRect(int index) const {
    QWidget* w = GetPane(index);
    return w ? w->geometry() : QRect();
}

void CRVStatusBar::placeProgress(bool repaint) {
    if (m_progressPane < 0) return;
    QRect r = GetItemRect(m_progressPane);
    if (!repaint) r.setBottom(r.bottom() - 1);
    m_progress->setGeometry(r);
    // Pane and progress bar are both children of the status bar, so the pane's geometry fits
    // unchanged; raising keeps the pane from covering the progress bar.
    m_progress->raise();
    if (repaint) m_progress->update();
}

void CRVStatusBar::SetProgressBarIndex(int pane) {
    if (pane == -1) return;
    m_progressPane = pane;
    placeProgress(true);
    // Starts at 0, or at the minimum when that is higher: a range of 10 to 50 starts at 10.
    m_progress->setValue(std::max(0, m_progress->minimum()));
}

void CRVStatusBar::ShowProgressBar(int show) {
    m_progress->setVisible(show != 0);
    // Hiding sets the position too; SetPos clamps the 1 into the range.
    SetPos(1);
}

int CRVStatusBar::SetPos(int position) {
    const int previous = GetPos();
    m_progress->setValue(std::clamp(position, m_progress->minimum(), m_progress->maximum()));
    return previous;
}

int CRVStatusBar::GetPos() const {
    // QProgressBar reports a value below its minimum after a reset; callers see the minimum
    // instead.
    return m_progress->value() < m_progress->minimum() ? m_progress->minimum() : m_progress->value();
}

int CRVStatusBar::OffsetPos(int delta) { return offsetProgressPos(m_progress, delta); }

int CRVStatusBar::SetStep(int step) {
    const int previous = m_step;
    m_step = step;
    return previous;
}

int CRVStatusBar::StepIt() {
    const int previous = GetPos();
    // Added as long long so that a large step can't overflow int. Past the maximum the position
    // goes back to the minimum without carrying the remainder: in 0 to 100, 95 plus 10 gives 0.
    long long next = (long long)previous + m_step;
    if (next > m_progress->maximum()) next = m_progress->minimum();
    m_progress->setValue(int(next));
    return previous;
}

// An upper limit below the lower one collapses the range to the lower value.
void CRVStatusBar::SetRange32(int lower, int upper) { m_progress->setRange(lower, std::max(lower, upper)); }

void CRVStatusBar::GetRange(int& lower, int& upper) const {
    lower = m_progress->minimum();
    upper = m_progress->maximum();
}

void CRVStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    placeProgress(false);
}

bool CRVStatusBar::event(QEvent* event) {
    const bool handled = QStatusBar::event(event);
    // The panes move when the bar lays them out again.
    if (event->type() == QEvent::LayoutRequest) placeProgress(false);
    return handled;
}
