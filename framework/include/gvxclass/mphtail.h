#pragma once

// The row of tail buttons along the bottom of the page host's toplevel
// sheet: one button per top-layer page, which shows that page.

#include <QFrame>
#include <QPushButton>

namespace NS_GvxClass {

class TMphActivity_toplay;

class TMphTailButton : public QPushButton
{
    Q_OBJECT

public:
    // Titled by the activity; shows it through the main frame when clicked.
    explicit TMphTailButton(TMphActivity_toplay* activity);

    TMphActivity_toplay* activity() const { return m_activity; }

public slots:
    void slotClicked();

private:
    TMphActivity_toplay* m_activity;
};

class TMphTailDisplay : public QFrame
{
    Q_OBJECT

public:
    explicit TMphTailDisplay(QWidget* parent = nullptr);

    // A new tail button for the activity at the end of the row.
    void appendActivity(TMphActivity_toplay* activity);
};

} // namespace NS_GvxClass
