#include <gvxclass/msgbox.h>

#include <quillon/imgconvert.h>

#include "msgbox_p.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace NS_GvxClass {

namespace {
// The screen a box opens on: its parent's, else its own.
QScreen* screenOf(QWidget const* box)
{
    QWidget const* parent = box->parentWidget();
    QScreen* screen = parent ? parent->window()->screen() : box->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The text of a box in a frameless scroll area: a short text looks as a
// plain label does, a long one (the notes of an import, a line per note)
// scrolls, so the box keeps to its screen and its buttons stay in sight.
class TTextArea : public QScrollArea
{
public:
    TTextArea(QLabel* text, QWidget* box)
        : QScrollArea(box)
    {
        setObjectName(QStringLiteral("m_pSCADisplay"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setWidget(text);
        viewport()->setAutoFillBackground(false);
        text->setAutoFillBackground(false);
    }

    // The text's own size up to three quarters of the screen's room; a
    // direction that scrolls leaves room for its bar in the other.
    QSize sizeHint() const override
    {
        QSize const text = widget()->sizeHint();
        QSize const room = screenOf(window())->availableGeometry().size() * 3 / 4;
        QSize hint = text.boundedTo(room);
        if (text.height() > room.height())
            hint.rwidth() += verticalScrollBar()->sizeHint().width();
        if (text.width() > room.width())
            hint.rheight() += horizontalScrollBar()->sizeHint().height();
        return hint;
    }
};

// The box layout within `layout` (or `layout` itself) that holds the
// widget, with the widget's place in it; null when none does.
QBoxLayout* boxLayoutHolding(QLayout* layout, QWidget* widget, int* at)
{
    if (!layout)
        return nullptr;
    int const index = layout->indexOf(widget);
    if (index >= 0) {
        *at = index;
        return qobject_cast<QBoxLayout*>(layout);
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (QBoxLayout* found = boxLayoutHolding(layout->itemAt(i)->layout(), widget, at))
            return found;
    }
    return nullptr;
}
} // namespace

bool makeTextScroll(QWidget* box, QLabel* text)
{
    int at = -1;
    QBoxLayout* row = boxLayoutHolding(text->parentWidget() ? text->parentWidget()->layout() : nullptr, text, &at);
    if (!row) {
        qCritical("The text of message box %s stands in no box layout: it cannot scroll",
                  qPrintable(box->objectName()));
        return false;
    }
    row->removeWidget(text);
    row->insertWidget(at, new TTextArea(text, box), 1);
    return true;
}

namespace {

// With its text set, the box grows from its form's size to show the text
// (up to what its text area asks for), never beyond its screen's room.
void fitToText(QWidget* box)
{
    box->layout()->activate();
    box->resize(box->size().expandedTo(box->sizeHint()).boundedTo(screenOf(box)->availableGeometry().size()));
}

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
    makeTextScroll(box, box->m_pLBDisplay);
    box->setWindowTitle(title);
    box->m_pLBDisplay->setText(text);
    fitToText(box);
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
    makeTextScroll(this, m_pLBDisplay);
    m_pLBDisplay->setText(text);
    fitToText(this);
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
