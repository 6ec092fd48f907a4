/*
 * Keeps at most one progress bar in a status bar 18 pixels high: startPrgDisplay creates it on
 * first use and reuses it afterwards, updatePrgDisplay moves it, finishPrgDisplay deletes it, and
 * both getters return 0 while no bar exists.
 */
#include <gvxclass/statusbar.h>

#include <QProgressBar>

namespace NS_GvxClass {

TStatusBar::TStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setMaximumHeight(18);
    setSizeGripEnabled(false);
}

void TStatusBar::startPrgDisplay(int minimum, int maximum, QString const& text)
{
    if (!m_progress) {
        m_progress = new QProgressBar(this);
        m_progress->setAlignment(Qt::AlignCenter);
        addPermanentWidget(m_progress, 0);
    }
    // QProgressBar fills in %p% itself, so text "Load" at value 30 in the range 0..60 shows
    // "Load--50%  ".
    m_progress->setFormat(QStringLiteral("%1--%p%  ").arg(text));
    m_progress->setRange(minimum, maximum);
    m_progress->setValue(minimum);
}

void TStatusBar::updatePrgDisplay(int value)
{
    if (m_progress)
        m_progress->setValue(value);
}

void TStatusBar::finishPrgDisplay()
{
    if (!m_progress)
        return;
    removeWidget(m_progress);
    delete m_progress;
    // Clearing the pointer lets the next start build a fresh bar and makes updates and getters
    // harmless until then.
    m_progress = nullptr;
}

int TStatusBar::getPrgDisplayCount() const
{
    return m_progress ? m_progress->value() : 0;
}

int TStatusBar::getPrgDisplayMaxminDiff() const
{
    return m_progress ? m_progress->maximum() - m_progress->minimum() : 0;
}

} // namespace NS_GvxClass
