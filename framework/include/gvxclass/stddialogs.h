#pragma once

// Small ready-made dialogs for one question each: a busy indicator with a
// cancel button, a choice from a list, a new name checked by the caller, the
// overwrite question for existing data, identifiers or files, a file path
// with a browse button, and a text editor with a font.

#include <gvxclass/flessdialog.h>
#include <gvxclass/userdialog.h>

#include <QDialog>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "ui_UIFilePathDialog.h"
#include "ui_UIOverWriteDialog.h"
#include "ui_UIPrcsDialog.h"
#include "ui_UISelDialog.h"

class QDialogButtonBox;
class QHBoxLayout;
class QVBoxLayout;

namespace NS_GvxClass {

class TWbEdit;

// An arrow that runs across while the owner works. Cancel closes the dialog
// as accepted and then emits sgnlCancelNotify: that signal alone tells a
// cancelled run from a finished one.
class TPrcsDialog : public TFlessDialog, public Ui::UIPrcsDialog
{
    Q_OBJECT

public:
    explicit TPrcsDialog(QWidget* parent = nullptr);

    void setTitle(QString const& title);
    void setCancelEnable(bool enabled);
    // The frame shown next (0..5).
    int step() const { return m_step; }

signals:
    void sgnlCancelNotify();

public slots:
    void startNormal();
    int startModel();
    // Stops the animation and closes as accepted.
    void accept() override;
    void timeout();
    void slotCanceled();

private:
    QTimer* m_timer;
    QStringList m_frames;
    int m_step = 0;
};

class TSelDialog : public QDialog, public Ui::UISelDialog
{
    Q_OBJECT

public:
    TSelDialog(int index, QStringList const& items, QString const& label, QWidget* parent = nullptr);

    int getIndex() const;
};

// Asks for a new name until it is not empty, holds no slash or backslash and
// the caller's test finds it free, or the user cancels.
class TNameDialog : public QObject
{
    Q_OBJECT

public:
    using FIsNameFree = bool (*)(void* context, QString const& name);

    // An empty title gives "rename dialog".
    TNameDialog(QString const& name, FIsNameFree isFree, void* context, QString const& title);
    ~TNameDialog() override;

    // The accepted name, trimmed; empty when cancelled.
    QString exec();
    TUserDialog* dialog() const { return m_dialog; }

private:
    FIsNameFree m_isFree;
    TUserDialog* m_dialog;
    TUserDialog::RRegData m_record;
    void* m_context;
};

class TOverWriteDialog : public TFlessDialog, public Ui::UIOverWriteDialog
{
    Q_OBJECT

public:
    enum EType : int {
        TYPE_DATA = 0,
        TYPE_ID = 1,
        TYPE_FILE = 2,
    };
    enum EResult : int {
        RESULT_YES = 0,
        RESULT_YES_TO_ALL = 1,
        RESULT_NO = 2,
        RESULT_NO_TO_ALL = 3,
        RESULT_CANCEL = 4,
    };

    TOverWriteDialog(EType type, QString const& name, QWidget* parent = nullptr);

    EResult getReulst() const { return m_result; }

    // Asks only after yes or no: a to-all answer or a cancel is returned
    // as it is. Callers feed each answer back in.
    static EResult result(EResult previous, EType type, QString const& name);

public slots:
    void slotYes();
    void slotYesToAll();
    void slotNo();
    void slotNoToAll();
    void reject() override;

private:
    EResult m_result = RESULT_CANCEL;
};

// A path chosen with the browse button, shown with native separators and
// handed back with "/".
class TFilePathDialog : public QDialog, public Ui::UIFilePathDialog
{
    Q_OBJECT

public:
    // The path is written on acceptance and must outlive the dialog.
    TFilePathDialog(QWidget* parent, QString& path, QString const& filter, QString const& title, bool save);

public slots:
    void accept() override;
    void slotOpen();

private:
    QString* m_path;
    QString m_filter;
    bool m_bSave;
};

class TTextEditDialog : public QDialog
{
    Q_OBJECT

public:
    // Text and font are written on acceptance and must outlive the dialog.
    TTextEditDialog(QString& text, QFont& font, QWidget* parent = nullptr);

    TWbEdit* editor() const { return m_pTEEdit; }

public slots:
    void accept() override;

private:
    QString* m_text;
    QFont* m_font;
    QVBoxLayout* verticalLayout;
    TWbEdit* m_pTEEdit;
    QFrame* line_2;
    QHBoxLayout* horizontalLayout_2;
    QDialogButtonBox* m_pBNCommand;
};

} // namespace NS_GvxClass
