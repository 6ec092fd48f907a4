#pragma once

// The framework's modal message boxes: information and warning with one
// button, a yes/no confirmation and a yes/no/cancel question with a
// preselected answer. The application object shows every message of the
// suite through the static operations of TMsgBox. The text of a box stands
// in a frameless scroll area ("m_pSCADisplay") in the place the forms give
// it: a text longer or wider than a good part of the screen scrolls, so the
// box keeps to its screen with its buttons in sight.

#include <gvxclass/flessdialog.h>
#include <quillon/msgbox.h>

#include "ui_UICfmBox.h"
#include "ui_UIMsgBox.h"
#include "ui_UIQstBox.h"

namespace NS_GvxClass {

class TMsgBox : public TFlessDialog, public Ui::UIMsgBox
{
    Q_OBJECT

public:
    TMsgBox(QString const& text, QWidget* parent = nullptr);

    // Information box titled "message".
    static void message(QString const& text, QWidget* parent = nullptr);
    // Warning box titled "error".
    static void warning(QString const& text, QWidget* parent = nullptr);
    // True exactly when the user confirmed.
    static bool confirm(QString const& text, QWidget* parent = nullptr);
    // The user's answer; the preselected one is the default button.
    static NS_UTLib::TMsgBox::ECfmResult confirm(QString const& text, NS_UTLib::TMsgBox::ECfmResult preselected,
                                                 QWidget* parent = nullptr);
};

class TCfmBox : public TFlessDialog, public Ui::UICfmBox
{
    Q_OBJECT

public:
    TCfmBox(QString const& text, QWidget* parent = nullptr);
};

class TQstBox : public TFlessDialog, public Ui::UIQstBox
{
    Q_OBJECT

public:
    TQstBox(QString const& text, NS_UTLib::TMsgBox::ECfmResult preselected, QWidget* parent = nullptr);

    NS_UTLib::TMsgBox::ECfmResult getAnswer() const { return static_cast<NS_UTLib::TMsgBox::ECfmResult>(m_answer); }

public slots:
    // Yes when sent by the yes button, no otherwise.
    void accept() override;
    // Cancel: also Escape and the title bar's close button.
    void reject() override;

private:
    int m_answer;
};

} // namespace NS_GvxClass
