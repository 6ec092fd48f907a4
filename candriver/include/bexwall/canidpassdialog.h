#pragma once

// The identifier pass dialog and its records: which frames a trace shows
// beside the identifiers it names, which error frames it adds, and the
// colour and monitor flag of each named identifier. The dialog edits a table
// of its own and writes the caller's two options only when accepted; OK is
// refused while two rows name the same identifier, format, channel and
// direction. An identifier outside its row's format (a standard one above
// 0x7FF) is refused and the row keeps its former one. GUI thread only.

#include <bexwall/bexwall_global.h>
#include <bexwall/canid.h>

#include <gvxclass/flessdialog.h>
#include <gvxclass/itemviews.h>

#include <pandrel/bscanrawpack.h>

#include <QColor>
#include <QHash>
#include <QItemDelegate>
#include <QList>
#include <QSet>

#include "ui_UICANidPassDialog.h"

namespace NS_CANDriver {
namespace N_CANidPassDialog {

// Frames shown besides the named identifiers. Stored as 0 to 3.
enum EDispType : int {
    DISP_ONLY_UPPER_ITEM = 0, // only the named identifiers ("Only Upper Item")
    DISP_PLUS_CH0_ID = 1,     // and every frame of the first channel ("Plus CH1 id")
    DISP_PLUS_CH1_ID = 2,     // and every frame of the second channel ("Plus CH2 id")
    DISP_PLUS_ALL_ID = 3,     // and every frame ("Plus All id")
};

// Error frames shown. Stored as 0 to 3.
enum EPlusErrpack : int {
    ERRPACK_NONE = 0,     // "do not show errpack"
    ERRPACK_PLUS_CH0 = 1, // those of the first channel ("Plus CH1 errpack")
    ERRPACK_PLUS_CH1 = 2, // those of the second channel ("Plus CH2 errpack")
    ERRPACK_PLUS_ALL = 3, // all ("Plus All errpack")
};

// One named identifier: the colour of its lines and whether it is monitored
// (true: its frames are shown; false: they never are).
struct RCANidOption
{
    RCANidOption() = default;
    RCANidOption(QColor const& color, bool valid)
        : color(color)
        , valid(valid)
    {
    }

    bool operator==(RCANidOption const& other) const { return color == other.color && valid == other.valid; }
    bool operator!=(RCANidOption const& other) const { return !(*this == other); }

    QColor color;
    bool valid = true;
};

using TOptionHash = QHash<unsigned long long, RCANidOption>;

// One row of the table.
struct RIdAndColor
{
    RCANidAndChannel key{0, true, 0};
    NS_Pandrel::ECANMsgDrct drct = NS_Pandrel::CANMSG_DRCT_RX;
    QColor color = Qt::black;
    bool valid = true;
};

// The rows: identifier, format, channel, direction, and with options the
// colour and the valid flag.
class BEXWALL_EXPORT TTMdataID : public NS_GvxClass::TTableModel
{
    Q_OBJECT

public:
    TTMdataID(TOptionHash const& options, NS_GvxClass::TTableView* view);
    // Without colour and valid columns.
    TTMdataID(QSet<unsigned long long> const& keys, NS_GvxClass::TTableView* view);
    ~TTMdataID() override;

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    // False, with dataChanged not emitted, when nothing was stored: an
    // identifier that is no hexadecimal number or lies outside the row's
    // format, a row turned standard whose identifier is above 0x7FF.
    bool setData(QModelIndex const& index, QVariant const& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    void clicked(QMouseEvent* event, QWidget* view) override;

    void add();
    void del();
    void clear();
    // False, with the first repeated row named in a warning, when two rows
    // share identifier, format, channel and direction.
    bool finalCheck() const;
    TOptionHash result() const;

    RIdAndColor const* row(int index) const { return m_rows.value(index); }

private:
    QList<RIdAndColor*> m_rows;
    bool m_withOptions;
};

// The editors of the rows' cells.
class BEXWALL_EXPORT TIDdataID : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    // An identifier that is no "0x" CAN identifier, or that the row's
    // format refuses, is reported ("ID is invalid!") and not stored.
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;
};

} // namespace N_CANidPassDialog

class BEXWALL_EXPORT TCANidPassDialog : public NS_GvxClass::TFlessDialog, public Ui::UICANidPassDialog
{
    Q_OBJECT

public:
    TCANidPassDialog(int channels, N_CANidPassDialog::TOptionHash const& options,
                     N_CANidPassDialog::EDispType& dispType, N_CANidPassDialog::EPlusErrpack& errpack, QWidget* parent);

    // The table as an option hash; read after the dialog was accepted.
    N_CANidPassDialog::TOptionHash result() const;
    N_CANidPassDialog::TTMdataID* model() const { return m_model; }

public slots:
    void accept() override;
    void slotAdd();
    void slotDel();
    void slotClear();

private:
    N_CANidPassDialog::EDispType* m_dispType;
    N_CANidPassDialog::EPlusErrpack* m_errpack;
    N_CANidPassDialog::TTMdataID* m_model;
};

} // namespace NS_CANDriver
