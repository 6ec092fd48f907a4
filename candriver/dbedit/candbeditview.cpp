/*
 * Assembles the CAN database editor: a message list, a signal table for the selected message, and
 * tabs for the layout grid and the enum and unit lists. The constructor wires the buttons and
 * cross-widget signals. initial(db) must follow before use, since it makes the connections that
 * read m_db and hands the pool to every child. Each child's content change is forwarded as
 * sgnlContentChanged, and the two option boxes store their choice in the pool's edit settings.
 * Enum and unit lists can be rebuilt from the signals, and import merges another file into the
 * pool.
 */
#include <bexwall/candbeditview.h>

#include <bexwall/candbimportdialog.h>
#include <bexwall/enumeditcontrol.h>

#include <gvxclass/enumgrouping.h>
#include <quillon/textdisplay.h>

#include <QSet>

#include <memory>

namespace NS_CANDriver {

using N_CANdb::TIDLstView;
using N_CANdb::TMsgTableView;
using N_CANdb::TPosAdjTableView;
using NS_GvxClass::TPixmapPushButton;

TCANdbEditView::TCANdbEditView(QWidget* parent)
    : QWidget(parent)
    , m_grid(new TPosAdjTableView)
    , m_enumEditor(new TEnumLstEditView)
    , m_unitEditor(new TUnitLstEditView)
{
    // setupUi creates the m_p* widgets and the splitter used below, so it must run first.
    setupUi(this);
    m_pTabAssist->addTab(m_grid, tr("layout"));
    m_pTabAssist->addTab(m_enumEditor, tr("enum candicate"));
    m_pTabAssist->addTab(m_unitEditor, tr("unit candicate"));
    m_pLEKeyword->setClearButtonEnabled(true);

    struct RButton
    {
        TPixmapPushButton* button;
        char const* icon;
        QString tip;
        std::function<void()> run;
    };
    // Each row gives a button its icon name, tooltip and click action; adding a button means
    // adding a row.
    RButton const buttons[] = {
        {m_pBNIDAdd, "add", tr("create new id"), [this] { m_pLVCANid->newCANid(); }},
        {m_pBNIDCopyAndInsert, "add_edit", tr("copy select id's content to create a new id"),
         [this] { m_pLVCANid->copyAndInsCANid(); }},
        {m_pBNIDEdit, "edit", tr("edit selected id"), [this] { m_pLVCANid->editCANid(); }},
        {m_pBNIDDel, "delete", tr("delete selected id and it's content"), [this] { m_pLVCANid->delCANid(); }},
        {m_pBNIDClear, "clear", tr("clear all id and it's content"), [this] { m_pLVCANid->clearCANid(); }},
        {m_pBNIDSortName, "sort_inc", tr("sort inc by id name"), [this] { m_pLVCANid->sortByName(); }},
        {m_pBNIDSortID, "sortid", tr("sort inc by id and format"), [this] { m_pLVCANid->sortByID(); }},
        {m_pBNIDVslInf, "inf", tr("show assist inf"), [this] { m_pLVCANid->showInfAssist(true); }},
        {m_pBNIDNoInf, "noinf", tr("hide assist inf"), [this] { m_pLVCANid->showInfAssist(false); }},
        {m_pBNIDEditChannel, "channel", tr("edit selected ids's channel"), [this] { m_pLVCANid->editUnifyChannel(); }},
        {m_pBNIDEditSA, "sa", tr("edit selected ids's sa"), [this] { m_pLVCANid->editUnifySA(); }},
        {m_pBNMsgAdd, "add", tr("add can msg to current id"), [this] { m_pTVCANdetail->newCANMsg(); }},
        {m_pBNMsgCopyAndInsert, "add_edit", tr("copy and inser new msg to current id"),
         [this] { m_pTVCANdetail->copyAndInsCANMsg(); }},
        {m_pBNMsgDel, "delete", tr("del can msg from current id"), [this] { m_pTVCANdetail->delCANMsg(); }},
        {m_pBNMsgSort, "sort_inc", tr("sort signal by layout position"), [this] { m_pTVCANdetail->sortCANMsg(); }},
        {m_pBNMsgClear, "clear", tr("clear all signal in current id"), [this] { m_pTVCANdetail->clearCANMsg(); }},
        {m_pBNMsgVslBytePos, "inf", tr("show byte pos and bit pos in the start byte"),
         [this] { m_pTVCANdetail->showByteAndBitPos(true); }},
        {m_pBNMsgNoBytePos, "noinf", tr("hide byte pos and bit pos in the start byte"),
         [this] { m_pTVCANdetail->showByteAndBitPos(false); }},
    };
    for (RButton const& each : buttons) {
        // Every button gets the same 24-pixel size and icon styling.
        each.button->setFixedSize(24, 24);
        decorateIconButton(each.button, QString::fromLatin1(each.icon));
        each.button->setToolTip(each.tip);
        connect(each.button, &TPixmapPushButton::clicked, this, each.run);
    }

    // Both the text and the case toggle re-run the filter.
    connect(m_pLEKeyword, &QLineEdit::textChanged, this, &TCANdbEditView::applyKeywordFilter);
    connect(m_pBNCaseSensitive, &QCheckBox::stateChanged, this, &TCANdbEditView::applyKeywordFilter);
    connect(m_pLVCANid, &QAbstractItemView::doubleClicked, m_pLVCANid, &TIDLstView::editCANid);
    // A new selection loads its signals into the table, then refreshes the hint line and grid.
    connect(m_pLVCANid, &TIDLstView::sgnlBeselNotify, this, [this](TCANdataID* message) {
        m_pTVCANdetail->setCANid(message);
        updateAsCurrent(message);
    });
    connect(m_pLVCANid, &TIDLstView::sgnlEditedNotify, this, &TCANdbEditView::updateAsCurrent);
    connect(m_pTVCANdetail, &TMsgTableView::sgnlBeselNotify, m_grid, &TPosAdjTableView::emphasize);
    // A layout edit refreshes hint and grid, then re-highlights the edited row in the grid.
    connect(m_pTVCANdetail, &TMsgTableView::sgnlLayoutChanged, this, [this](TCANdataID* message, int row) {
        updateAsCurrent(message);
        m_grid->emphasize(row);
    });
    connect(m_pTVCANdetail, &TMsgTableView::sgnlAddEnumPropertyRequest, m_enumEditor,
            &TEnumLstEditView::appendEnumPropertyExternal);
    // Moves made in the grid are pushed back into the signal table.
    connect(m_grid, &TPosAdjTableView::sgnlCANMsgPosChanged, m_pTVCANdetail, &TMsgTableView::updateCANMsg);
    // Content changes from every child are forwarded as this widget's own.
    connect(m_pLVCANid, &TIDLstView::sgnlContentChanged, this, &TCANdbEditView::sgnlContentChanged);
    connect(m_pTVCANdetail, &TMsgTableView::sgnlContentChanged, this, &TCANdbEditView::sgnlContentChanged);
    connect(m_grid, &TPosAdjTableView::sgnlContentChanged, this, &TCANdbEditView::sgnlContentChanged);
    connect(m_enumEditor, &TEnumLstEditView::sgnlContentChanged, this, &TCANdbEditView::sgnlContentChanged);
    connect(m_unitEditor, &TUnitLstEditView::sgnlContentChanged, this, &TCANdbEditView::sgnlContentChanged);
    connect(m_enumEditor, &TEnumLstEditView::sgnlBuildEnumLstRequest, this, &TCANdbEditView::slotBuildEnumLstFrmCANdb);
    connect(m_unitEditor, &TUnitLstEditView::sgnlBuildUnitLstRequest, this, &TCANdbEditView::slotBuildUnitLstFrmCANdb);

    // Item data 1 or 0 is read back as a bool by the handlers in initial and matched by
    // selectChoice.
    m_pCBLsbAsDefault->addItem(tr("default as lsb"), 1);
    m_pCBLsbAsDefault->addItem(tr("default as msb"), 0);
    m_pCBBytePosZeroBasing->addItem(tr("byte pos start from 0"), 1);
    m_pCBBytePosZeroBasing->addItem(tr("byte pos start from 1"), 0);
    // Gives the second pane seven times the first's share of extra space.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 7);
}

TCANdbEditView::~TCANdbEditView() = default;

void TCANdbEditView::applyKeywordFilter()
{
    // The trimmed text is wrapped in wildcards: "abc " becomes "*abc*", and empty text gives "**".
    m_pLVCANid->setFilterWildcard(QStringLiteral("*%1*").arg(m_pLEKeyword->text().trimmed()),
                                  m_pBNCaseSensitive->isChecked());
}

void TCANdbEditView::initial(TPoolPhyvalDetail* db)
{
    m_db = db;
    // Both choices are saved with the document: a change the user makes is
    // reported, the choice set from the document is not.
    connect(m_pCBLsbAsDefault, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        bool const flag = m_pCBLsbAsDefault->currentData().toBool();
        // Setting the box to the stored value, as syncToCurrent does, returns here with no signal.
        if (m_db->editAssist()->lsbDefault == flag)
            return;
        m_db->editAssist()->lsbDefault = flag;
        emit sgnlContentChanged();
    });
    connect(m_pCBBytePosZeroBasing, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        bool const flag = m_pCBBytePosZeroBasing->currentData().toBool();
        // The grid and table follow every selection, but only a real change is reported.
        bool const changed = m_db->editAssist()->zerobase != flag;
        m_db->editAssist()->zerobase = flag;
        m_grid->setBytePosZeroBasing(flag);
        m_pTVCANdetail->notifyBytePosBaseChanged();
        if (changed)
            emit sgnlContentChanged();
    });
    // Children get the pool before syncToCurrent fills the boxes from it.
    m_pTVCANdetail->initial(db);
    m_pLVCANid->initial(db);
    m_enumEditor->initial(db->enumGrouping(), false);
    m_unitEditor->initial(db->unitControl());
    syncToCurrent();
}

void TCANdbEditView::selectChoice(QComboBox* box, bool flag)
{
    // An absent value selects row 0; the bound keeps the index within the box.
    int const found = box->findData(flag ? 1 : 0);
    box->setCurrentIndex(found < 0 ? 0 : std::min(found, box->count() - 1));
}

void TCANdbEditView::syncToCurrent()
{
    m_pLVCANid->syncToCurrent();
    m_enumEditor->syncToCurrent();
    m_unitEditor->syncToCurrent();
    // Setting the boxes from the pool runs their handlers only when the index changes, and then
    // nothing is reported since the values match.
    selectChoice(m_pCBLsbAsDefault, m_db->editAssist()->lsbDefault);
    selectChoice(m_pCBBytePosZeroBasing, m_db->editAssist()->zerobase);
    // Pushed here too, because the handler does not run when the index stays the same.
    m_grid->setBytePosZeroBasing(m_db->editAssist()->zerobase);
    m_pTVCANdetail->notifyBytePosBaseChanged();
}

void TCANdbEditView::updateAsCurrent(TCANdataID* message)
{
    // With no message the hint shows --- and the grid gets null.
    if (!message) {
        m_pLECANidHint->setText(QStringLiteral("---"));
    } else {
        QString text;
        if (!message->getName().isEmpty())
            text = message->getName() + QLatin1Char(',');
        // A message named Engine on channel 0 gives "Engine,<formatted id> ex, frame length =
        // 8byte, period = 100ms, channel = CH1"; the channel is shown 1-based.
        text += message->getTextOfFormatted() + QLatin1Char(' ') + (message->isExtended() ? tr("ex") : tr("st"));
        text += QStringLiteral(", %1 = %2%3").arg(tr("frame length")).arg(message->getByteCount()).arg(tr("byte"));
        text += QStringLiteral(", %1 = %2%3").arg(tr("period")).arg(message->getPeriod()).arg(tr("ms"));
        text += QStringLiteral(", %1 = CH%2").arg(tr("channel")).arg(message->getChannel() + 1);
        if (!message->getComment().isEmpty())
            text += QStringLiteral(", ") + message->getComment();
        m_pLECANidHint->setText(text);
    }
    m_grid->setCANid(message);
}

// Copies the enum property of every enum display in the pool into the grouping; an unnamed
// property takes the signal's name.
void TCANdbEditView::slotBuildEnumLstFrmCANdb(bool excludeSameName)
{
    using NS_UTLib::N_TextDisplay::REnumProperty;
    NS_GvxClass::TEnumGrouping* grouping = m_db->enumGrouping();
    QSet<QString> names;
    // With excludeSameName, names already in the grouping or added earlier in this pass are
    // skipped.
    if (excludeSameName)
        for (REnumProperty const* property : grouping->values())
            names.insert(property->name);
    bool added = false;
    for (TCANdataID const* message : m_db->values(TPoolPhyvalDetail::FND_ALL)) {
        for (int i = 0; i < message->count(); ++i) {
            TCANdataDetail const* signal = message->at(i);
            auto const* display = dynamic_cast<NS_UTLib::TTextDisplay_enum const*>(signal->getTextDisplay());
            if (!display)
                continue;
            // The unique_ptr frees copies that are skipped; ownership passes to the grouping only
            // on insert.
            auto copy = std::make_unique<REnumProperty>(display->getEnumProperty());
            if (copy->name.isEmpty())
                copy->name = signal->getName();
            if (excludeSameName) {
                if (names.contains(copy->name))
                    continue;
                names.insert(copy->name);
            }
            grouping->insert(copy.release());
            added = true;
        }
    }
    m_enumEditor->syncToCurrent();
    // The editor is refreshed either way, but only added groups are reported.
    if (added)
        emit sgnlContentChanged();
}

void TCANdbEditView::slotBuildUnitLstFrmCANdb()
{
    QStringList& units = m_db->unitControl()->units;
    // Non-empty units not yet listed are appended in the order found; unlike mergeUnit, the list
    // is not sorted.
    QSet<QString> names(units.begin(), units.end());
    bool added = false;
    for (TCANdataID const* message : m_db->values(TPoolPhyvalDetail::FND_ALL)) {
        for (int i = 0; i < message->count(); ++i) {
            QString const unit = message->at(i)->getUnit();
            if (unit.isEmpty() || names.contains(unit))
                continue;
            units.append(unit);
            names.insert(unit);
            added = true;
        }
    }
    m_unitEditor->syncToCurrent();
    if (added)
        emit sgnlContentChanged();
}

void TCANdbEditView::import(QString const& path)
{
    // Cancelling the dialog leaves the pool untouched and the file unread.
    TCANdbImportDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TPoolPhyvalDetail source;
    // The file is loaded into a temporary pool, and only the parts the dialog selects are merged.
    source.loadAutoFormat(path);
    // A saved snapshot before the merge lets the check below tell whether anything changed.
    QByteArray const before = m_db->save();
    if (dialog.shouldLoadCANdataID())
        m_db->mergeCANdataID(&source);
    // Defaults to skipping same-named enum groups; the dialog may change it through the pointer.
    bool exclude = true;
    if (dialog.shouldLoadEnumProperty(&exclude))
        m_db->mergeEnumGrouping(&source, exclude);
    if (dialog.shouldLoadUnit())
        m_db->mergeUnit(&source);
    // Views are refreshed even when nothing was merged.
    syncToCurrent();
    // The import counts as a change only when it brought something in.
    if (m_db->save() != before)
        emit sgnlContentChanged();
}

} // namespace NS_CANDriver
