#include <gvxclass/msgbox.h>

#include <quillon/imgconvert.h>

namespace NS_GvxClass {

namespace {
void setSymbol(QLabel* label, char const* name)
{
    label->setPixmap(NS_UTLib::TImgConvert::buildPixmapFrmQRC(QLatin1String(name)));
}

// The question boxes' common dressing, after the form is built so that the
// title bar shows the title.
template <typename Box>
void buildQuestionForm(Box* box, QString const& text, QString const& title)
{
    box->setupUi(box);
    box->setWindowTitle(title);
    box->m_pLBDisplay->setText(text);
    setSymbol(box->m_pLBPixmap, "question_black");
}

void showBox(QString const& text, QWidget* parent, QString const& title, char const* symbol)
{
    TMsgBox box(text, parent);
    // Set after the form so that the title bar shows it.
    box.setWindowTitle(title);
    setSymbol(box.m_pLBPixmap, symbol);
    box.exec();
}
} // namespace

TMsgBox::TMsgBox(QString const& text, QWidget* parent)
    : TFlessDialog(parent)
{
    setupUi(this);
    m_pLBDisplay->setText(text);
    connect(m_pBNOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TMsgBox::message(QString const& text, QWidget* parent)
{
    showBox(text, parent, tr("message"), "msg_black");
}

void TMsgBox::warning(QString const& text, QWidget* parent)
{
    showBox(text, parent, tr("error"), "warn_black");
}

bool TMsgBox::confirm(QString const& text, QWidget* parent)
{
    TCfmBox box(text, parent);
    return box.exec() == QDialog::Accepted;
}

NS_UTLib::TMsgBox::ECfmResult TMsgBox::confirm(QString const& text, NS_UTLib::TMsgBox::ECfmResult preselected,
                                               QWidget* parent)
{
    TQstBox box(text, preselected, parent);
    box.exec();
    return box.getAnswer();
}

TCfmBox::TCfmBox(QString const& text, QWidget* parent)
    : TFlessDialog(parent)
{
    buildQuestionForm(this, text, tr("confirm"));
    connect(m_pBNYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pBNNo, &QPushButton::clicked, this, &QDialog::reject);
}

TQstBox::TQstBox(QString const& text, NS_UTLib::TMsgBox::ECfmResult preselected, QWidget* parent)
    : TFlessDialog(parent)
    , m_answer(preselected)
{
    buildQuestionForm(this, text, tr("confirm"));
    connect(m_pBNYes, &QPushButton::clicked, this, &TQstBox::accept);
    connect(m_pBNNo, &QPushButton::clicked, this, &TQstBox::accept);
    connect(m_pBNCancel, &QPushButton::clicked, this, &TQstBox::reject);

    QPushButton* chosen = preselected == NS_UTLib::TMsgBox::CFM_YES  ? m_pBNYes
                          : preselected == NS_UTLib::TMsgBox::CFM_NO ? m_pBNNo
                                                                     : m_pBNCancel;
    for (QPushButton* button : {m_pBNYes, m_pBNNo, m_pBNCancel})
        button->setDefault(false);
    chosen->setAutoDefault(true);
    chosen->setDefault(true);
}

void TQstBox::accept()
{
    m_answer = sender() == m_pBNYes ? NS_UTLib::TMsgBox::CFM_YES : NS_UTLib::TMsgBox::CFM_NO;
    QDialog::accept();
}

void TQstBox::reject()
{
    m_answer = NS_UTLib::TMsgBox::CFM_CANCEL;
    QDialog::reject();
}

} // namespace NS_GvxClass
