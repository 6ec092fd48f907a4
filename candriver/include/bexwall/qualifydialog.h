#pragma once

// The condition dialog: edits a copy of a logic condition over monitored
// values (AND, OR, NOT over comparisons of a left value with a constant) and
// moves the copy into the caller's node only when the user confirms a
// complete expression; an incomplete one is refused with the reason and the
// dialog stays open. The left values are monitored items wrapped as
// TLeftVal, each holding the latest value its item computed from a received
// frame. GUI thread only.

#include <bexwall/bexwall_global.h>

#include <gvxclass/flessdialog.h>
#include <gvxclass/logiceditor.h>
#include <gvxclass/mntval.h>

#include <QList>

#include "ui_UIQualifyDialog.h"

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_CANDriver {

class TMntDetail;

namespace N_QualifyDialog {

// The latest value of a left value and whether one has arrived.
class BEXWALL_EXPORT RMntVal : public NS_GvxClass::RMntVal
{
public:
    void setMntVal(double value) override;
    double getMntVal() const override;
    void clear();
    bool isNewVal() const { return m_newVal; }

private:
    double m_value = 0.0;
    bool m_newVal = false;
};

class BEXWALL_EXPORT TLeftVal : public NS_GvxClass::N_LogicEditor::TValLeft
{
public:
    // Takes the item; its values land in this left value from now on.
    explicit TLeftVal(TMntDetail* item);
    // Owns a clone of the other's item and starts without a value.
    TLeftVal(TLeftVal const& other);
    TLeftVal& operator=(TLeftVal const&) = delete;
    ~TLeftVal() override;

    // "<display text>-CAN<channel from 1><rx|tx>".
    QString getName() const override;
    bool isIntType() const override;
    double value() const override;
    // Rounded to the nearest integer, halves to the even neighbour.
    qint64 value_i64() const override;
    TValLeft* clone() const override;
    // The element "mnt_detail" holding the item.
    void save(NS_UTLib::TXmlWriter& writer) const override;
    bool isNewVal() const override;
    void initToDefault() override;

    // The left value stored under the loader's current element, owned by
    // the caller; null without a "mnt_detail" child, and null with a warning
    // when its item's identifier or channel is out of range.
    static NS_GvxClass::N_LogicEditor::TValLeft* newLeftVal(NS_UTLib::TXmlLoader& loader);

    TMntDetail* item() const { return m_item; }

private:
    TMntDetail* m_item;
    RMntVal m_value;
};

} // namespace N_QualifyDialog

class BEXWALL_EXPORT TQualifyDialog : public NS_GvxClass::TFlessDialog, public Ui::UIQualifyDialog
{
    Q_OBJECT

public:
    // `values` outlives the dialog; `node` is written only on accept.
    TQualifyDialog(QList<NS_GvxClass::N_LogicEditor::TValLeft const*> const& values,
                   NS_GvxClass::N_LogicEditor::TCellLogic* node, QWidget* parent);
    ~TQualifyDialog() override;

    // Shows the extra button; clicking it calls `action` with `context` and
    // the dialog.
    void actvUserAction(QString const& text, void* context, void (*action)(void*, QWidget*));

    NS_GvxClass::N_LogicEditor::TCellLogic const* workingCopy() const { return m_copy; }

public slots:
    void accept() override;

private:
    QList<NS_GvxClass::N_LogicEditor::TValLeft const*> const* m_values;
    NS_GvxClass::N_LogicEditor::TCellLogic* m_node;
    NS_GvxClass::N_LogicEditor::TCellLogic* m_copy;
    void* m_context = nullptr;
    void (*m_action)(void*, QWidget*) = nullptr;
};

} // namespace NS_CANDriver
