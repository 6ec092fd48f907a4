#pragma once

// The main frame's status bar: a thin bar for status texts with an optional
// progress display that long operations start, advance and finish.

#include <QStatusBar>

class QProgressBar;

namespace NS_GvxClass {

class TStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit TStatusBar(QWidget* parent);

    // Shows (or reuses) the progress display reading "<text>--<percent>%".
    void startPrgDisplay(int minimum, int maximum, QString const& text);
    void updatePrgDisplay(int value);
    void finishPrgDisplay();
    // Both 0 while no progress display is shown.
    int getPrgDisplayCount() const;
    int getPrgDisplayMaxminDiff() const;

private:
    QProgressBar* m_progress = nullptr;
};

} // namespace NS_GvxClass
