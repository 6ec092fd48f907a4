/*
 * Edits a table of CAN identifier options: each row holds an identifier, its standard or extended
 * format, a channel, a direction, a display colour and a valid flag. TTMdataID decodes the keys of
 * the incoming hash into rows it owns. It can also be built from a plain key set, which shows four
 * columns and no colour or valid column. TIDdataID supplies a per-column editor whose value goes
 * back through setData, where identifiers are range-checked against their format. TCANidPassDialog
 * wires both to the view and fills two display combos. On accept it rejects duplicate rows before
 * writing the chosen combo values back to the caller's variables; result() then re-encodes every
 * row as a hash key.
 */
#include <bexwall/canidpassdialog.h>

#include <bexwall/candataid.h>
#include <bexwall/canidkey.h>
#include <bexwall/cfgdata.h>

#include <gvxclass/application.h>
#include <gvxclass/colorwidgets.h>
#include <gvxclass/mainframe.h>
#include <quillon/msgbox.h>
#include <quillon/regexp.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>

namespace NS_CANDriver {

namespace {

// Returns the application's main frame as the parent for message boxes, or null when no
// application instance exists.
QWidget* mainFrame()
{
    NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst();
    return app ? app->getMainFrame() : nullptr;
}

// Shows text as a plain error message over the main frame; does nothing while no message box
// instance is registered.
void warn(QString const& text)
{
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(text, mainFrame(), NS_UTLib::TMsgBox::MSG_PLAIN);
}

// Largest identifier each format can hold: 11 bits for standard, 29 bits for extended.
constexpr quint32 kMaxStandardId = 0x7FFu;
constexpr quint32 kMaxExtendedId = 0x1FFFFFFFu;

// Example: 0x800 fits an extended row but not a standard one, since it exceeds 0x7FF.
bool fitsFormat(quint32 id, bool extended)
{
    return id <= (extended ? kMaxExtendedId : kMaxStandardId);
}

// Selects the item carrying `value`, the first when none does.
void selectBounded(QComboBox* box, int value)
{
    // findData gives -1 when no item carries the value, and qBound lifts that to index 0.
    box->setCurrentIndex(qBound(0, box->findData(value), box->count() - 1));
}

} // namespace

namespace N_CANidPassDialog {

namespace {

QString trModel(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::N_CANidPassDialog::TTMdataID", text);
}

QString trDelegate(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::N_CANidPassDialog::TIDdataID", text);
}

// Splits the packed key into identifier, format, channel and direction; the returned row is
// heap-allocated and ends up owned by the model's m_rows.
RIdAndColor* rowOfKey(unsigned long long key)
{
    auto* row = new RIdAndColor;
    retvCANidWithDrctAndChannelAndType(row->key, row->drct, key);
    return row;
}

// Packs a row into the same key layout that rowOfKey reads, so an unchanged row yields the key it
// came from; finalCheck and result both rely on this.
unsigned long long keyOf(RIdAndColor const& row)
{
    return formatCANidWithDrctAndChannelAndType(row.key.id, row.key.extended, row.key.channel, row.drct);
}

} // namespace

// Option rows keep the colour and valid flag of their hash value; row order follows hash iteration
// and is not sorted.
TTMdataID::TTMdataID(TOptionHash const& options, NS_GvxClass::TTableView* view)
    : TTableModel(view)
    , m_withOptions(true)
{
    for (auto it = options.constBegin(); it != options.constEnd(); ++it) {
        RIdAndColor* row = rowOfKey(it.key());
        row->color = it->color;
        row->valid = it->valid;
        m_rows << row;
    }
}

TTMdataID::TTMdataID(QSet<unsigned long long> const& keys, NS_GvxClass::TTableView* view)
    : TTableModel(view)
    , m_withOptions(false)
{
    // Rows built from bare keys get an invalid colour, and the model then reports only the first
    // four columns.
    for (unsigned long long const key : keys) {
        RIdAndColor* row = rowOfKey(key);
        row->color = QColor();
        m_rows << row;
    }
}

TTMdataID::~TTMdataID()
{
    // The model owns every row pointer and deletes them all here.
    qDeleteAll(m_rows);
}

QModelIndex TTMdataID::index(int row, int column, QModelIndex const& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= columnCount())
        return QModelIndex();
    // The row pointer rides in the index, so the delegate can read the row without going through
    // data().
    return createIndex(row, column, m_rows.at(row));
}

int TTMdataID::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int TTMdataID::columnCount(QModelIndex const&) const
{
    // Columns 4 (colour) and 5 (valid) exist only when the model was built from options.
    return m_withOptions ? 6 : 4;
}

QVariant TTMdataID::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    RIdAndColor const* row = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return TCANdataID::getIDOfTxtFormat(row->key.id, row->key.extended);
        case 1: return row->key.extended ? trModel("extend") : trModel("standard");
        // Channels are stored zero-based and shown one-based: channel 0 reads "CAN 1".
        case 2: return trModel("CAN %1").arg(row->key.channel + 1);
        // Any direction other than receive is shown as transmit.
        case 3: return row->drct != NS_Pandrel::CANMSG_DRCT_RX ? trModel("trst") : trModel("recv");
        case 5: return row->valid ? trModel("valid") : trModel("invalid");
        default: return QVariant();
        }
    }
    // Column 4 has no text; its colour is served through the background role and drawn by the
    // delegate.
    if (role == Qt::BackgroundRole && index.column() == 4)
        return row->color;
    if (role == Qt::CheckStateRole && index.column() == 5)
        return row->valid ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

bool TTMdataID::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    RIdAndColor* row = m_rows.at(index.row());
    // Columns 0 to 4 accept only the edit role and column 5 only the check-state role, matching
    // flags(); a refused value leaves the row untouched and emits nothing.
    const bool edit = role == Qt::EditRole;
    switch (index.column()) {
    case 0: {
        if (!edit)
            return false;
        QString text = value.toString().trimmed();
        // Hex is accepted with or without a 0x prefix: "0x1A" and "1a" both give 0x1A.
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            text = text.mid(2);
        bool ok = false;
        const uint id = text.toUInt(&ok, 16);
        // Rejects text that is not hex or is too large for the row's current format, e.g. "800" on
        // a standard row.
        if (!ok || !fitsFormat(id, row->key.extended))
            return false;
        row->key.id = id;
        break;
    }
    case 1: {
        const bool extended = value.toBool();
        // Switching to standard is refused while the identifier exceeds 0x7FF, so a row never
        // holds an identifier its format cannot carry.
        if (!edit || !fitsFormat(row->key.id, extended))
            return false;
        row->key.extended = extended;
        break;
    }
    case 2:
        if (!edit)
            return false;
        // Stored as quint8; the delegate's channel combo supplies zero-based values.
        row->key.channel = quint8(value.toInt());
        break;
    case 3:
        if (!edit)
            return false;
        // Non-zero means transmit, matching the delegate's combo, where index 1 is the transmit
        // entry.
        row->drct = value.toInt() != 0 ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
        break;
    case 4:
        if (!edit)
            return false;
        row->color = value.value<QColor>();
        break;
    case 5:
        if (role != Qt::CheckStateRole)
            return false;
        row->valid = value.toInt() == Qt::Checked;
        break;
    default: return false;
    }
    // Only the edited cell is reported as changed.
    emit dataChanged(index, index);
    return true;
}

QVariant TTMdataID::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    // Titles are indexed by column number and translated in the model's context.
    static char const* const titles[] = {"CAN ID", "FORMAT", "CAN CHANNEL", "DRCT", "DATA COLOR", "VALID SETTTING"};
    if (section < 0 || section >= 6)
        return QVariant();
    return trModel(titles[section]);
}

Qt::ItemFlags TTMdataID::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return TTableModel::flags(index);
    if (index.column() == 5)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

void TTMdataID::clicked(QMouseEvent*, QWidget*) {}

void TTMdataID::add()
{
    // The new row takes RIdAndColor's default values, and fresh is given the new last row.
    m_rows << new RIdAndColor;
    fresh(m_rows.size() - 1, 0);
}

void TTMdataID::del()
{
    const QModelIndex current = currentIndex();
    if (!isValid(current))
        return;
    delete m_rows.takeAt(current.row());
    // After removal, fresh gets the row now at the same position, or the new last row, or -1 once
    // the table is empty.
    fresh(m_rows.isEmpty() ? -1 : qMin(current.row(), m_rows.size() - 1), 0);
}

void TTMdataID::clear()
{
    // Rows are deleted before the list is cleared, so no pointer outlives its row.
    qDeleteAll(m_rows);
    m_rows.clear();
    fresh(0, 0);
}

bool TTMdataID::finalCheck() const
{
    // Compares packed keys, so two rows clash only when identifier, format, channel and direction
    // all match. The first repeat is reported and the check stops there. result() keys a hash by
    // the same value and would otherwise merge the two rows.
    QSet<unsigned long long> seen;
    for (RIdAndColor const* row : m_rows) {
        const unsigned long long key = keyOf(*row);
        if (seen.contains(key)) {
            warn(QStringLiteral("[ %1 ] %2!")
                     .arg(TCANdataID::getIDOfTxtFormat(row->key.id, row->key.extended), trModel("ID REPEATED")));
            return false;
        }
        seen.insert(key);
    }
    return true;
}

TOptionHash TTMdataID::result() const
{
    TOptionHash options;
    for (RIdAndColor const* row : m_rows)
        options.insert(keyOf(*row), RCANidOption(row->color, row->valid));
    return options;
}

// --- delegate

void TIDdataID::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    // Only the colour column is custom drawn; a row without a colour leaves that cell blank.
    if (index.column() != 4) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    const QColor color = index.data(Qt::BackgroundRole).value<QColor>();
    if (color.isValid())
        painter->fillRect(option.rect.adjusted(2, 2, -2, -2), color);
}

// Column 5 gets no editor, because its check box edits it through setData.
QWidget* TIDdataID::createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const& index) const
{
    switch (index.column()) {
    case 0: return new QLineEdit(parent);
    case 1: {
        auto* box = new QComboBox(parent);
        // Item order matters: setEditorData and setModelData both treat index 0 as extended.
        box->addItems({trDelegate("extend"), trDelegate("standard")});
        return box;
    }
    case 2: {
        auto* box = new QComboBox(parent);
        // One entry per configured channel; each item's data is the zero-based channel that
        // setData stores.
        for (int i = 1; i <= RCfgData::APP_COUNT_BSCAN(); ++i)
            box->addItem(trDelegate("CAN %1").arg(i), i - 1);
        return box;
    }
    case 3: {
        auto* box = new QComboBox(parent);
        // Index 0 is receive and index 1 is transmit, matching setData for column 3.
        box->addItems({trDelegate("recv"), trDelegate("trst")});
        return box;
    }
    case 4: return new NS_GvxClass::TColorCombox(parent);
    default: return nullptr;
    }
}

void TIDdataID::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    // The row comes from the internal pointer set in index(); an index without one leaves the
    // editor as it was created.
    auto const* row = static_cast<RIdAndColor const*>(index.internalPointer());
    if (!row)
        return;
    switch (index.column()) {
    case 0: static_cast<QLineEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString()); break;
    case 1: static_cast<QComboBox*>(editor)->setCurrentIndex(row->key.extended ? 0 : 1); break;
    // A channel beyond the configured count selects the first entry.
    case 2: selectBounded(static_cast<QComboBox*>(editor), row->key.channel); break;
    case 3: static_cast<QComboBox*>(editor)->setCurrentIndex(row->drct != NS_Pandrel::CANMSG_DRCT_RX ? 1 : 0); break;
    case 4: static_cast<NS_GvxClass::TColorCombox*>(editor)->setColor(row->color); break;
    default: break;
    }
}

void TIDdataID::setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const
{
    QVariant value;
    switch (index.column()) {
    case 0: {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        // Syntax is checked here and range in the model; invalid text is warned about and nothing
        // is stored.
        if (!NS_UTLib::RRegExp::isCANid(text)) {
            warn(trDelegate("ID is invalid!"));
            return;
        }
        value = text;
        break;
    }
    // Index 0 is the extended entry, so true means extended.
    case 1: value = static_cast<QComboBox*>(editor)->currentIndex() == 0; break;
    case 2: value = static_cast<QComboBox*>(editor)->currentData(); break;
    case 3: value = static_cast<QComboBox*>(editor)->currentIndex(); break;
    case 4: value = static_cast<NS_GvxClass::TColorCombox*>(editor)->getColor(); break;
    default: return;
    }
    // The model refuses an identifier its row's format cannot carry.
    if (!model->setData(index, value, Qt::EditRole))
        warn(trDelegate("ID is invalid!"));
}

void TIDdataID::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option, QModelIndex const&) const
{
    // The editor covers the cell exactly.
    editor->setGeometry(option.rect);
}

} // namespace N_CANidPassDialog

// --- dialog

TCANidPassDialog::TCANidPassDialog(int channels, N_CANidPassDialog::TOptionHash const& options,
                                   N_CANidPassDialog::EDispType& dispType, N_CANidPassDialog::EPlusErrpack& errpack,
                                   QWidget* parent)
    : TFlessDialog(parent)
    , m_dispType(&dispType)
    , m_errpack(&errpack)
{
    setupUi(this);
    auto tr = [](char const* text) { return QCoreApplication::translate("NS_CANDriver::TCANidPassDialog", text); };
    // Both combos start with an item carrying 0, then one item per channel carrying its number,
    // then an "all" item carrying 3; accept() casts this item data back to the enums.
    m_pCBDisplay->addItem(tr("Only Upper Item"), 0);
    m_pCBVslErrpack->addItem(tr("do not show errpack"), 0);
    for (int n = 1; n <= channels; ++n) {
        m_pCBDisplay->addItem(tr("Plus CH%1 id").arg(n), n);
        m_pCBVslErrpack->addItem(tr("Plus CH%1 errpack").arg(n), n);
    }
    m_pCBDisplay->addItem(tr("Plus All id"), 3);
    m_pCBVslErrpack->addItem(tr("Plus All errpack"), 3);
    // Selects the item whose data equals the caller's current value, or the first item.
    selectBounded(m_pCBDisplay, int(dispType));
    selectBounded(m_pCBVslErrpack, int(errpack));
    m_model = new N_CANidPassDialog::TTMdataID(options, m_pTVdata);
    m_pTVdata->setModel(m_model);
    // The delegate is parented to the view, which destroys it.
    m_pTVdata->setItemDelegate(new N_CANidPassDialog::TIDdataID(m_pTVdata));
}

N_CANidPassDialog::TOptionHash TCANidPassDialog::result() const
{
    // Reads the model directly; duplicate keys are only kept out when accept() has passed
    // finalCheck.
    return m_model->result();
}

void TCANidPassDialog::accept()
{
    // A duplicate keeps the dialog open and leaves the caller's variables unchanged.
    if (!m_model->finalCheck())
        return;
    *m_dispType = N_CANidPassDialog::EDispType(m_pCBDisplay->currentData().toInt());
    *m_errpack = N_CANidPassDialog::EPlusErrpack(m_pCBVslErrpack->currentData().toInt());
    // Both outputs are written before the base accept closes the dialog.
    TFlessDialog::accept();
}

void TCANidPassDialog::slotAdd()
{
    m_model->add();
}

void TCANidPassDialog::slotDel()
{
    m_model->del();
}

void TCANidPassDialog::slotClear()
{
    m_model->clear();
}

} // namespace NS_CANDriver
