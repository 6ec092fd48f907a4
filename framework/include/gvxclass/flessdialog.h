#pragma once

// The frameless dialog base of nearly every dialog of the suite, and the
// drawn title bar its forms put first: a blue gradient with the window title,
// a context-menu button at the left, a close button at the right, and a drag
// handle that moves the dialog.

#include <QDialog>
#include <QString>
#include <QWidget>

#include "ui_UIFlessTextheading.h"

class QMenu;

namespace NS_GvxClass {

class TFlessDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TFlessDialog(QWidget* parent = nullptr);

    // Shown for the first time without a place of its own, a dialog with a
    // parent opens centred on the parent's window.
    void setVisible(bool visible) override;
};

class TFlessTextheading : public QWidget, public Ui::UIFlessTextheading
{
    Q_OBJECT

public:
    explicit TFlessTextheading(QWidget* parent = nullptr);

    // With a menu the menu button is enabled and pops it up; without one it
    // shows the application icon, disabled.
    void setMenuContext(QMenu* menu);
    QString getTitle() const { return m_title; }

signals:
    void sgnlCloseRequest();

public slots:
    void setTitle(QString const& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};

} // namespace NS_GvxClass
