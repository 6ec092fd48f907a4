/*
 * Implements the framework's small standard dialogs: a busy indicator with a cancel button, a list
 * selection, a name prompt that loops until the name is acceptable, an overwrite question whose
 * "to all" answers carry over between calls, a file path picker and a plain-text editor. The path
 * and text dialogs write back into strings the caller passes by reference, and only on accept.
 * Errors are shown through the application's message box when an application instance exists.
 */
#include <gvxclass/stddialogs.h>

#include <gvxclass/filedialog.h>
#include <gvxclass/wbedit.h>

#include "mainframewidget_p.h"

#include <quillon/regexp.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace NS_GvxClass {

namespace {

void showPlain(QString const& message)
{
    // When no application instance exists, nothing is shown.
    if (TApplication* app = TApplication::inst())
        app->showErrMsg(message, NS_UTLib::TMsgBox::MSG_PLAIN);
}

} // namespace

// ---- busy dialog ----

TPrcsDialog::TPrcsDialog(QWidget* parent)
    : TFlessDialog(parent)
    , m_timer(new QTimer(this))
{
    setupUi(this);
    connect(m_pBNCancel, &QPushButton::clicked, this, &TPrcsDialog::slotCanceled);
    setWindowTitle(QCoreApplication::applicationName());
    // Six frames, each shifted 15 spaces further right than the one before: frame 0 starts at
    // column 0 and frame 5 at column 75.
    for (int i = 0; i < 6; ++i)
        m_frames << QString(15 * i, QLatin1Char(' ')) + QStringLiteral("----->>>");
    // One frame every 800 ms; the timer only runs between a start call and accept.
    m_timer->setInterval(800);
    connect(m_timer, &QTimer::timeout, this, &TPrcsDialog::timeout);
}

void TPrcsDialog::setTitle(QString const& title)
{
    m_pLBTitle->setText(title);
}

void TPrcsDialog::setCancelEnable(bool enabled)
{
    m_pBNCancel->setEnabled(enabled);
}

void TPrcsDialog::startNormal()
{
    m_timer->start();
    show();
}

// Blocks in exec until the dialog closes; the timer keeps firing through the dialog's own event
// loop.
int TPrcsDialog::startModel()
{
    m_timer->start();
    return exec();
}

void TPrcsDialog::accept()
{
    // Stopping first keeps timeout from changing the label once the dialog is closed.
    m_timer->stop();
    TFlessDialog::accept();
}

void TPrcsDialog::timeout()
{
    // The shown index is m_step % 6 and m_step becomes that index plus one, so it stays in 1..6.
    // Starting from 0, the frames run 0,1,2,3,4,5,0,1 and so on.
    m_pLBAnimation->setText(m_frames.at(m_step % 6));
    m_step = m_step % 6 + 1;
}

void TPrcsDialog::slotCanceled()
{
    // Cancel closes through accept, so exec returns Accepted; callers learn of the cancel only
    // from the signal, which is emitted after the dialog has closed.
    accept();
    emit sgnlCancelNotify();
}

// ---- selection ----

TSelDialog::TSelDialog(int index, QStringList const& items, QString const& label, QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_pLBTitle->setText(label);
    m_pCBInput->addItems(items);
    m_pCBInput->setCurrentIndex(index);
}

int TSelDialog::getIndex() const
{
    return m_pCBInput->currentIndex();
}

// ---- name ----

TNameDialog::TNameDialog(QString const& name, FIsNameFree isFree, void* context, QString const& title)
    : m_isFree(isFree)
    , m_dialog(new TUserDialog(mainFrameWidget(), title.isEmpty() ? tr("rename dialog") : title))
    , m_record(name, NS_UTLib::RRegExp::REG_ANY_NOT_EMPTY(), QString())
    , m_context(context)
{
    m_dialog->insert(&m_record, tr("new name"));
}

TNameDialog::~TNameDialog()
{
    delete m_dialog;
}

QString TNameDialog::exec()
{
    // The dialog is shown again after each refused name. An empty result means the user cancelled,
    // because an empty name is never returned.
    for (;;) {
        if (m_dialog->exec() != QDialog::Accepted)
            return QString();
        // Row 0 of INP_REG is the only row, inserted in the constructor.
        const QString name = m_dialog->getInput(0, TUserDialog::INP_REG).toString();
        if (name.isEmpty())
            showPlain(tr("name should not be empty!"));
        else if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            showPlain(tr("name should not contain \"\\\" or \"/\"!"));
        else if (!m_isFree || m_isFree(m_context, name))
            return name;
        else
            showPlain(tr("name has exited!"));
    }
}

// ---- overwrite question ----

TOverWriteDialog::TOverWriteDialog(EType type, QString const& name, QWidget* parent)
    : TFlessDialog(parent)
{
    setupUi(this);
    if (type == TYPE_DATA)
        m_pLBInfo->setText(tr("The data has existed,what do you want to do?"));
    else if (type == TYPE_ID)
        m_pLBInfo->setText(tr("The ID has existed,what do you want to do?"));
    else
        m_pLBInfo->setText(tr("The File has existed,what do you want to do?"));
    m_pLEInfo->setText(name);
}

void TOverWriteDialog::slotYes()
{
    // Each button stores its answer before accept, so getReulst can tell the four apart after
    // exec.
    m_result = RESULT_YES;
    accept();
}

void TOverWriteDialog::slotYesToAll()
{
    m_result = RESULT_YES_TO_ALL;
    accept();
}

void TOverWriteDialog::slotNo()
{
    m_result = RESULT_NO;
    accept();
}

void TOverWriteDialog::slotNoToAll()
{
    m_result = RESULT_NO_TO_ALL;
    accept();
}

void TOverWriteDialog::reject()
{
    // Closing by Escape or the window button also passes through here, so those routes also store
    // RESULT_CANCEL.
    m_result = RESULT_CANCEL;
    TFlessDialog::reject();
}

TOverWriteDialog::EResult TOverWriteDialog::result(EResult previous, EType type, QString const& name)
{
    // A "to all" answer or a cancel is returned again without asking. Only a single yes or no
    // leads to a new question, so a batch should start from RESULT_YES or RESULT_NO for its first
    // item to ask.
    if (previous != RESULT_YES && previous != RESULT_NO)
        return previous;
    TOverWriteDialog dialog(type, name, mainFrameWidget());
    // Any result other than Accepted counts as cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.getReulst() : RESULT_CANCEL;
}

// ---- file path ----

TFilePathDialog::TFilePathDialog(QWidget* parent, QString& path, QString const& filter, QString const& title, bool save)
    : QDialog(parent)
    , m_path(&path)
    , m_filter(filter)
    , m_bSave(save)
{
    setupUi(this);
    // The label shows native separators. slotOpen and accept convert back with
    // fromNativeSeparators, so m_path receives Qt's '/' form.
    m_pLBFilePath->setText(QDir::toNativeSeparators(path));
    setWindowTitle(title);
    connect(m_pBNOpenPath, &QToolButton::clicked, this, &TFilePathDialog::slotOpen);
}

void TFilePathDialog::slotOpen()
{
    // The typed or shown path is the picker's starting point. An empty answer, from a cancelled
    // picker, leaves the label as it was.
    const QString start = QDir::fromNativeSeparators(m_pLBFilePath->text().trimmed());
    const QString answer = m_bSave ? TFileDialog::getSaveFileName(this, windowTitle(), start, m_filter)
                                   : TFileDialog::getOpenFileName(this, windowTitle(), start, m_filter);
    if (!answer.isEmpty())
        m_pLBFilePath->setText(QDir::toNativeSeparators(answer));
}

void TFilePathDialog::accept()
{
    *m_path = QDir::fromNativeSeparators(m_pLBFilePath->text().trimmed());
    QDialog::accept();
}

// ---- text edit ----

TTextEditDialog::TTextEditDialog(QString& text, QFont& font, QWidget* parent)
    : QDialog(parent)
    , m_text(&text)
    , m_font(&font)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("UITextEditDialog"));
    // The form is built by hand here instead of by setupUi: an editor, a sunken line, and the
    // OK/Cancel box pushed right by an expanding spacer.
    resize(597, 349);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(2);
    verticalLayout->setContentsMargins(2, 2, 2, 2);
    m_pTEEdit = new TWbEdit(this);
    m_pTEEdit->setObjectName(QStringLiteral("m_pTEEdit"));
    m_pTEEdit->setFrameShape(QFrame::StyledPanel);
    m_pTEEdit->setFrameShadow(QFrame::Raised);
    verticalLayout->addWidget(m_pTEEdit);
    line_2 = new QFrame(this);
    line_2->setObjectName(QStringLiteral("line_2"));
    line_2->setFrameShape(QFrame::HLine);
    line_2->setFrameShadow(QFrame::Sunken);
    verticalLayout->addWidget(line_2);
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBNCommand = new QDialogButtonBox(this);
    m_pBNCommand->setObjectName(QStringLiteral("m_pBNCommand"));
    m_pBNCommand->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    horizontalLayout_2->addWidget(m_pBNCommand);
    verticalLayout->addLayout(horizontalLayout_2);
    setWindowTitle(QCoreApplication::translate("UITextEditDialog", "Text edit"));
    connect(m_pBNCommand, &QDialogButtonBox::accepted, this, &TTextEditDialog::accept);
    connect(m_pBNCommand, &QDialogButtonBox::rejected, this, &TTextEditDialog::reject);
    // The caller's text and font are loaded into the editor and reach the caller again only
    // through accept.
    m_pTEEdit->setContent(text, font);
}

void TTextEditDialog::accept()
{
    // The editor's inner text widget is read after the dialog closes; font and plain text go back
    // through the stored pointers.
    QDialog::accept();
    *m_font = m_pTEEdit->m_pTEEdit->font();
    *m_text = m_pTEEdit->m_pTEEdit->toPlainText();
}

} // namespace NS_GvxClass
