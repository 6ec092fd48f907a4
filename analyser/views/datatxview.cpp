/*
 * Shows the transmit items in a tree and sends manual items through a button drawn in their cells.
 * The view kind supplies the icon, the tool bar and the menus. The tree view holds the armed send
 * button as a persistent index, and the delegate reads it through a pointer to draw that button
 * sunken. A press arms the button and the release calls the model's clickTrst. The delegate builds
 * one editor per column and turns its value into the model's setData. A typed identifier or
 * content the model refuses is kept and brought back when the cell's next editor opens. The child
 * frame ties the view to the model, sizes the columns and passes commands to the model before
 * handling them itself.
 */
#include "views/datatxview.h"

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "views/datatxdata.h"
#include "views/datatxmodel.h"
#include "views/viewkind.h"

#include <bexwall/candataid.h>
#include <bexwall/cfgdata.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/menu.h>
#include <gvxclass/toolbar.h>
#include <gvxclass/visibility.h>
#include <quillon/color.h>
#include <quillon/imgconvert.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>
#include <qdrawutil.h>

namespace NS_Brastel {

namespace N_DataTx {

namespace {

using TModel = TTMdataDetail;

// Null when the index belongs to another model or is invalid, so every caller must check the
// result before using it.
TModel const* modelOf(QModelIndex const& index)
{
    return qobject_cast<TModel const*>(index.model());
}

// Both pixmaps are built once, on the first call, and shared by every later paint; the returned
// reference stays valid because they are function statics.
QPixmap const& sendPixmap(bool valid)
{
    static QPixmap const s_valid = NS_UTLib::TImgConvert::buildPixmapFrmQRC(QStringLiteral("send_black"));
    static QPixmap const s_invalid = NS_UTLib::TImgConvert::buildPixmapFrmQRC(QStringLiteral("send_black_dis"));
    return valid ? s_valid : s_invalid;
}

QSpinBox* spinBox(QWidget* parent, int minimum, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setAlignment(Qt::AlignHCenter);
    return box;
}

// Translates in the display class's context, not the model's, so these strings share that
// context's translations.
QString tr(char const* text)
{
    return QCoreApplication::translate("NS_Brastel::TDataTxViewdisplay", text);
}

// The list index is the channel number counted from 0, and the text counts from 1: a count of 2
// gives "CAN 1" and "CAN 2". A count of 0 gives an empty list.
QStringList channelTexts()
{
    QStringList texts;
    for (int channel = 0; channel < NS_CANDriver::RCfgData::APP_COUNT_BSCAN(); ++channel)
        texts << QStringLiteral("CAN %1").arg(channel + 1);
    return texts;
}

// The width a choice editor in `viewport` takes to show the longest of
// `choices` whole: measured on a combo box of the same style, as the editor
// is.
int choiceEditorWidth(QWidget* viewport, QStringList const& choices)
{
    // Parented to the viewport so it takes the same style as a real editor; it is destroyed when
    // the function returns.
    QComboBox probe(viewport);
    probe.addItems(choices);
    return probe.sizeHint().width();
}

} // namespace

TCFrmMeta* TCFrmMeta::getInst()
{
    return viewKindOf<TCFrmMeta>([](QObject* parent) { return new TCFrmMeta(parent); });
}

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC_LIGHT_ACTV(QStringLiteral("trst_view")));
    NS_GvxClass::TToolBar* toolBar = insertToolBar(QStringLiteral("phyval_toolbar"), nullptr);
    insertMenu(TMainWnd::menuFile());
    insertMenu(TMainWnd::menuDataTx());
    insertMenu(TMainWnd::menuSystem());
    NS_GvxClass::TApplication* const app = NS_GvxClass::TApplication::inst();
    // The main frame's child-list menu is added only when both the application and its main frame
    // exist.
    if (NS_GvxClass::TMainFrame* frame = app ? app->getMainFrame() : nullptr)
        insertMenu(frame->getMenuOfChildList());
    insertMenu(TMainWnd::menuHelp());

    // The actions are those of the menus built above.
    for (unsigned int const id :
         {unsigned(CMD_DEV_START), unsigned(CMD_DEV_STOP), 0u, unsigned(CMD_IMPORT_CANDB), 0u,
          unsigned(TModel::CMD_NEW), unsigned(TModel::CMD_SORT), 0u, unsigned(TModel::CMD_ENABLE_ALL),
          unsigned(TModel::CMD_DISABLE_ALL), 0u, unsigned(TModel::CMD_DEL), unsigned(TModel::CMD_CLEAR)}) {
        // A 0 in the list marks a separator; an id with no registered action is skipped.
        if (id == 0)
            toolBar->insertSeparator();
        else if (NS_GvxClass::TAction* action = NS_GvxClass::TAction::getAction(id))
            toolBar->insertAction(action);
    }
}

// ---- tree view ----

TTVdataDetail::TTVdataDetail(QWidget* parent)
    : NS_GvxClass::TTreeView(parent, false)
{
    // The delegate gets the address of m_pressed so paint can tell which button is armed.
    setItemDelegate(new TIDdataDetail(this, &m_pressed));
}

void TTVdataDetail::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first so that currentIndex is the pressed cell; any button armed
    // before is disarmed and repainted.
    NS_GvxClass::TTreeView::mousePressEvent(event);
    if (m_pressed.isValid()) {
        QModelIndex const old = m_pressed;
        m_pressed = QModelIndex();
        update(old);
    }
    // Only a plain left press arms a button; a press with Shift or Control keeps its selection
    // behaviour.
    if (event->button() != Qt::LeftButton || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    QModelIndex const current = currentIndex();
    TModel const* model = modelOf(current);
    // The same test paint uses: only the property cell of a manual item's row holds a button.
    if (!model || !model->isItemRow(current) || current.column() != TModel::COL_PROPERTY ||
        model->itemOf(current)->type != RTrstData::TRST_MANUAL)
        return;
    m_pressed = current;
    update(current);
}

void TTVdataDetail::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    if (!m_pressed.isValid())
        return;
    // Copied and cleared before clickTrst, so the button repaints raised and any event handled
    // during the send sees no armed button.
    QModelIndex const pressed = m_pressed;
    m_pressed = QModelIndex();
    if (auto* model = qobject_cast<TModel*>(this->model()))
        model->clickTrst(pressed, this);
    update(pressed);
}

// ---- delegate ----

TIDdataDetail::TIDdataDetail(QObject* parent, QPersistentModelIndex const* pressed)
    : QItemDelegate(parent)
    , m_pressed(pressed)
{
}

void TIDdataDetail::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    TModel const* model = modelOf(index);
    RTrstData const* item = model && model->isItemRow(index) ? model->itemOf(index) : nullptr;
    // Every cell except a manual item's property cell is painted normally.
    if (!item || index.column() != TModel::COL_PROPERTY || item->type != RTrstData::TRST_MANUAL) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    paintSendButton(painter, option.rect, index, item->valid, item->sendCount);
}

void TIDdataDetail::paintSendButton(QPainter* painter, QRect const& rect, QModelIndex const& index, bool valid,
                                    unsigned int count) const
{
    int const x = rect.left();
    int const y = rect.top();
    int const w = rect.width();
    int const h = rect.height();
    QColor const background = NS_GvxClass::TApplication::unifyColorOfBackground();
    QBrush const brush(background, Qt::SolidPattern);
    QPalette const palette(background);
    // Row and parent identify the item row, so the column is not compared. An invalid item is
    // never drawn sunken.
    bool const sunken =
        valid && m_pressed->isValid() && m_pressed->row() == index.row() && m_pressed->parent() == index.parent();
    // A line width of 0 draws the invalid button flat.
    qDrawShadeRect(painter, rect, palette, sunken, valid ? 1 : 0, 0, &brush);
    // The pixmap fills the left third, inset by 2 px: a 90x20 cell at (0,0) gives the rectangle
    // (2,2) with size 26x16. The count is centred over the whole cell.
    painter->drawPixmap(QRect(x + 2, y + 2, w / 3 - 4, h - 4), sendPixmap(valid));
    painter->save();
    painter->setPen(valid ? NS_GvxClass::TApplication::unifyColorOfForeground() : NS_UTLib::TColor::s_gray);
    painter->drawText(rect, Qt::AlignCenter, QString::number(count));
    painter->restore();
}

QWidget* TIDdataDetail::createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const& index) const
{
    TModel const* model = modelOf(index);
    if (!model)
        return nullptr;
    // Checked before itemOf, since itemOf also gives the item for a signal row.
    if (NS_CANDriver::TCANdataDetail const* signal = model->signalOf(index))
        return signal->createEditor(parent);
    RTrstData const* item = model->itemOf(index);
    if (!item)
        return nullptr;
    switch (index.column()) {
    case TModel::COL_ID: {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::InsertAtBottom);
        NS_CANDriver::TPoolPhyvalDetail const* pool =
            model->devControl() ? model->devControl()->poolPhyvalDetail() : nullptr;
        if (pool)
            for (NS_CANDriver::TCANdataID const* message : pool->values(NS_CANDriver::TPoolPhyvalDetail::FND_CANID))
                box->addItem(QStringLiteral("%1[ %2 ]").arg(message->getIDOfTxtFormat(), message->getName()),
                             QVariant::fromValue(const_cast<void*>(static_cast<void const*>(message))));
        return box;
    }
    case TModel::COL_FORMAT: {
        auto* box = new QComboBox(parent);
        box->addItems({TModel::tr("st"), TModel::tr("ex")});
        return box;
    }
    case TModel::COL_CHANNEL: {
        auto* box = new QComboBox(parent);
        QStringList const texts = channelTexts();
        for (int channel = 0; channel < texts.size(); ++channel)
            box->addItem(texts.at(channel), channel);
        return box;
    }
    case TModel::COL_CONTENT:
    case TModel::COL_COMMENT: return new QLineEdit(parent);
    case TModel::COL_TYPE: {
        auto* box = new QComboBox(parent);
        // Manual and periodic are always on offer.
        for (int type : {int(RTrstData::TRST_MANUAL), int(RTrstData::TRST_PERIOD)})
            box->addItem(RTrstData::typeText(type), type);
        // A reception-triggered item keeps its own type on offer.
        if (item->type > RTrstData::TRST_PERIOD)
            box->addItem(RTrstData::typeText(item->type), item->type);
        return box;
    }
    case TModel::COL_PROPERTY: {
        QSpinBox* box = spinBox(parent, 1, 99999999);
        box->setSuffix(tr(" ms"));
        return box;
    }
    // Reached by the Data Length column (and any column not listed above): 0 to MaxDataLen.
    default: return spinBox(parent, 0, RTrstData::MaxDataLen);
    }
}

void TIDdataDetail::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    TModel const* model = modelOf(index);
    if (!model)
        return;
    QVariant const value = index.data(Qt::EditRole);
    if (NS_CANDriver::TCANdataDetail const* signal = model->signalOf(index)) {
        signal->setEditorData(value, editor);
        return;
    }
    RTrstData const* item = model->itemOf(index);
    if (!item)
        return;
    switch (index.column()) {
    case TModel::COL_ID: {
        // An editor opened again after a refusal shows what was typed.
        QString text = value.toString();
        // When a refused text is stored for this cell, it replaces the model's value.
        m_refused.take(index, &text);
        auto* box = static_cast<QComboBox*>(editor);
        // Inserted at the top and selected, so the box shows the text even when it is no database
        // entry.
        box->insertItem(0, text);
        box->setCurrentIndex(0);
        break;
    }
    case TModel::COL_FORMAT: static_cast<QComboBox*>(editor)->setCurrentIndex(item->extended ? 1 : 0); break;
    case TModel::COL_CHANNEL: {
        auto* box = static_cast<QComboBox*>(editor);
        // The channel is clamped to the last entry, and a failed lookup falls back to 0. Channel 5
        // with two entries gives min(5, 1) = 1, shown as "CAN 2".
        box->setCurrentIndex(std::max(0, box->findData(std::min(int(item->channel), box->count() - 1))));
        break;
    }
    case TModel::COL_CONTENT: {
        QString text = value.toString();
        m_refused.take(index, &text);
        static_cast<QLineEdit*>(editor)->setText(text);
        break;
    }
    case TModel::COL_COMMENT: static_cast<QLineEdit*>(editor)->setText(value.toString()); break;
    case TModel::COL_TYPE: {
        auto* box = static_cast<QComboBox*>(editor);
        // An unknown type leaves no current entry, and setModelData turns that into -1.
        box->setCurrentIndex(box->findData(item->type));
        break;
    }
    case TModel::COL_PROPERTY: static_cast<QSpinBox*>(editor)->setValue(item->period); break;
    default: static_cast<QSpinBox*>(editor)->setValue(item->dataLength); break;
    }
}

void TIDdataDetail::setModelData(QWidget* editor, QAbstractItemModel* abstractModel, QModelIndex const& index) const
{
    auto* model = qobject_cast<TModel*>(abstractModel);
    if (!model)
        return;
    if (NS_CANDriver::TCANdataDetail const* signal = model->signalOf(index)) {
        model->setData(index, signal->getEditorData(editor), Qt::EditRole);
        return;
    }
    RTrstData* item = model->itemOf(index);
    if (!item)
        return;
    QVariant value;
    switch (index.column()) {
    case TModel::COL_ID: {
        auto* box = static_cast<QComboBox*>(editor);
        auto const* message = static_cast<NS_CANDriver::TCANdataID const*>(box->currentData().value<void*>());
        // A message chosen from the database brings its format and length.
        if (message && box->currentText() == box->itemText(box->currentIndex())) {
            item->extended = message->isExtended();
            // The length is clamped to 0..MaxDataLen, and the payload keeps at least 8 bytes: a
            // 3-byte message gives a length of 3 and an 8-byte payload. Format and length are set
            // before the identifier goes through setData.
            item->dataLength = std::clamp(message->getByteCount(), 0, RTrstData::MaxDataLen);
            item->resizePayload(std::max(item->dataLength, 8));
            value = message->getIDOfTxtFormat();
            break;
        }
        // A typed identifier the model refuses stays typed.
        QString const typed = box->currentText();
        if (!model->setData(index, typed, Qt::EditRole))
            m_refused.keep(qobject_cast<QAbstractItemView*>(parent()), index, typed);
        return;
    }
    case TModel::COL_FORMAT: value = static_cast<QComboBox*>(editor)->currentIndex(); break;
    case TModel::COL_TYPE: {
        auto* box = static_cast<QComboBox*>(editor);
        // -1 when nothing is selected; the model refuses it.
        value = box->currentIndex() < 0 ? -1 : box->currentData().toInt();
        break;
    }
    case TModel::COL_CHANNEL: value = static_cast<QComboBox*>(editor)->currentData().toInt(); break;
    case TModel::COL_CONTENT: {
        // The content is trimmed before the model parses it.
        QString const typed = static_cast<QLineEdit*>(editor)->text().trimmed();
        // A refused byte would throw away every byte typed with it.
        if (!model->setData(index, typed, Qt::EditRole))
            m_refused.keep(qobject_cast<QAbstractItemView*>(parent()), index, typed);
        return;
    }
    case TModel::COL_COMMENT: value = static_cast<QLineEdit*>(editor)->text().trimmed(); break;
    default: value = static_cast<QSpinBox*>(editor)->value(); break;
    }
    model->setData(index, value, Qt::EditRole);
}

void TIDdataDetail::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option, QModelIndex const&) const
{
    // The editor covers exactly the cell.
    editor->setGeometry(option.rect);
}

} // namespace N_DataTx

TDataTxViewdisplay::TDataTxViewdisplay(TDevControl* devControl, N_DataTx::RTrstItemList* list,
                                       NS_GvxClass::TChildFrame** backRef, QWidget* parent)
    : NS_GvxClass::TChildFrame(N_DataTx::TCFrmMeta::getInst(), backRef, parent)
    , m_list(list)
{
    setWndTitle(N_DataTx::tr("can data transmit"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_view = new N_DataTx::TTVdataDetail(this);
    layout->addWidget(m_view);
    m_view->setExpandsOnDoubleClick(false);
    // Made after the view and set as its model at once.
    m_model = new N_DataTx::TTMdataDetail(m_list, devControl, m_view);
    m_view->setModel(m_model);
    // The stored layout is loaded first, so the fitting below starts from the stored widths.
    m_view->loadVisibility(m_list->columns);
    // The stored widths (50 for "ID Format" and "Data Length" by default)
    // may be narrower than the titles; those sections take their titles'
    // width. The columns edited by a choice also take their editors'.
    QHeaderView* header = m_view->header();
    NS_GvxClass::fitSectionsToTitles(header);
    using N_DataTx::RTrstData;
    using N_DataTx::TModel;
    QStringList types;
    // Every type up to TRST_ON_CAN_TX, so the Type column fits reception-triggered types too.
    for (int type = RTrstData::TRST_MANUAL; type <= RTrstData::TRST_ON_CAN_TX; ++type)
        types << RTrstData::typeText(type);
    for (auto const& [column, choices] :
         {std::pair{int(TModel::COL_FORMAT), QStringList{TModel::tr("st"), TModel::tr("ex")}},
          std::pair{int(TModel::COL_CHANNEL), N_DataTx::channelTexts()}, std::pair{int(TModel::COL_TYPE), types}}) {
        int const width = N_DataTx::choiceEditorWidth(m_view->viewport(), choices);
        // Sections are only widened, never narrowed.
        if (header->sectionSize(column) < width)
            header->resizeSection(column, width);
    }
}

TDataTxViewdisplay::~TDataTxViewdisplay()
{
    // The column layout goes back to the item list while the view still exists; then periodic
    // sending stops.
    m_view->fillVisibility(m_list->columns);
    m_model->clearTimers();
}

bool TDataTxViewdisplay::handleMessage(NS_GvxClass::TAction* action)
{
    // Short-circuit: the frame sees only the actions the model does not handle.
    return m_model->handleMessage(action) || NS_GvxClass::TChildFrame::handleMessage(action);
}

bool TDataTxViewdisplay::updateMessage(NS_GvxClass::TAction* action)
{
    return m_model->updateMessage(action) || NS_GvxClass::TChildFrame::updateMessage(action);
}

} // namespace NS_Brastel
