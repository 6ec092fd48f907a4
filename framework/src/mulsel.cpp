/*
 * A two-list picker in which untyped item pointers move between an available list and a chosen
 * list, through buttons or double clicks. Only the chosen list can be reordered. initial gives
 * both lists the same text function and their first items. A delete handler goes to the available
 * list, and an optional edit callback works on the user's selection in the chosen list. leftunsel
 * and selected read the two lists back.
 */
#include <gvxclass/mulsel.h>

#include <gvxclass/application.h>
#include <quillon/imgconvert.h>

namespace NS_GvxClass {

TMulselWidget::TMulselWidget(QWidget* parent)
    : QWidget(parent)
    , m_edit(nullptr)
    , m_user(nullptr)
{
    // Every widget connected below comes from the form that setupUi builds, so setupUi must run
    // first.
    setupUi(this);

    connect(m_pBNDosel, &QPushButton::clicked, this, &TMulselWidget::slotDosel);
    connect(m_pLVAvail, &TLstselFilterDisplay::sgnlDoubleClickedNotify, this, &TMulselWidget::slotDosel);
    connect(m_pBNDoselAll, &QPushButton::clicked, this, &TMulselWidget::slotDoselAll);
    connect(m_pBNUnsel, &QPushButton::clicked, this, &TMulselWidget::slotUnsel);
    connect(m_pLVFinal, &TLstselFilterDisplay::sgnlDoubleClickedNotify, this, &TMulselWidget::slotUnsel);
    connect(m_pBNUnselAll, &QPushButton::clicked, this, &TMulselWidget::slotUnselAll);
    connect(m_pBNDoselRevert, &QPushButton::clicked, this, &TMulselWidget::slotDoselRevert);
    connect(m_pBNUnselRevert, &QPushButton::clicked, this, &TMulselWidget::slotUnselRevert);
    connect(m_pBNUp, &QToolButton::clicked, this, &TMulselWidget::slotUp);
    connect(m_pBNDown, &QToolButton::clicked, this, &TMulselWidget::slotDown);
    connect(m_pBNClear, &QPushButton::clicked, this, &TMulselWidget::slotClear);
    connect(m_pBNEditEx, &QPushButton::clicked, this, &TMulselWidget::slotEdit);

    m_pBNDosel->setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC(QStringLiteral("to_right")));
    m_pBNUnsel->setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC(QStringLiteral("to_left")));
    m_pBNDoselAll->setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC(QStringLiteral("to_right_all")));
    m_pBNUnselAll->setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC(QStringLiteral("to_left_all")));
    // The edit button stays hidden until setEditobjPermitted receives a callback.
    m_pBNEditEx->hide();
}

void TMulselWidget::initial(TLstselTextFn toText, QList<void*> const& avail, QList<void*> const& chosen)
{
    m_pLVAvail->initial(toText, true);
    m_pLVFinal->initial(toText, true);
    m_pLVAvail->append(avail);
    m_pLVFinal->append(chosen);
    // initial hides the clear button even when a delete handler was set earlier, so
    // setDelobjPermitted must be called after initial for its button to show.
    m_pBNClear->hide();
}

void TMulselWidget::setDelobjPermitted(TLstselDelFn handler)
{
    m_pLVAvail->setDelHandler(handler);
    m_pBNClear->setVisible(handler != nullptr);
}

void TMulselWidget::setEditobjPermitted(TMulselEditFn edit, void* user, QString const& text)
{
    // The user pointer is stored unchanged and handed back to each edit call, together with this
    // widget.
    m_edit = edit;
    m_user = user;
    if (!edit) {
        m_pBNEditEx->hide();
        return;
    }
    m_pBNEditEx->setText(text);
    m_pBNEditEx->show();
}

void TMulselWidget::appendAsDosel(QList<void*> const& items)
{
    m_pLVFinal->append(items);
}

void TMulselWidget::appendAsAvail(QList<void*> const& items)
{
    m_pLVAvail->append(items);
}

QList<void*> TMulselWidget::leftunsel() const
{
    return m_pLVAvail->all();
}

QList<void*> TMulselWidget::selected() const
{
    return m_pLVFinal->all();
}

void TMulselWidget::slotDosel()
{
    // What takeout gives up from the available list is appended to the chosen list. slotUnsel
    // makes the same move in the other direction.
    m_pLVFinal->append(m_pLVAvail->takeout());
}

void TMulselWidget::slotDoselAll()
{
    // takeall empties the source list into the other list. slotUnselAll does the same in the
    // opposite direction.
    m_pLVFinal->append(m_pLVAvail->takeall());
}

void TMulselWidget::slotUnsel()
{
    m_pLVAvail->append(m_pLVFinal->takeout());
}

void TMulselWidget::slotUnselAll()
{
    m_pLVAvail->append(m_pLVFinal->takeall());
}

void TMulselWidget::slotDoselRevert()
{
    m_pLVAvail->selrvt();
}

void TMulselWidget::slotUnselRevert()
{
    m_pLVFinal->selrvt();
}

void TMulselWidget::slotUp()
{
    m_pLVFinal->up();
}

void TMulselWidget::slotDown()
{
    m_pLVFinal->down();
}

void TMulselWidget::slotClear()
{
    m_pLVAvail->clear();
}

void TMulselWidget::slotEdit()
{
    // Editing needs at least one item selected in the chosen list. With none selected, an error
    // box is shown and no callback runs.
    const QList<void*> items = m_pLVFinal->usersel();
    if (items.isEmpty()) {
        if (TApplication* app = TApplication::inst())
            app->showErrMsg(tr("select item first"), this, NS_UTLib::TMsgBox::MSG_PLAIN);
        return;
    }
    if (m_edit)
        m_edit(items, m_user, this);
}

} // namespace NS_GvxClass
