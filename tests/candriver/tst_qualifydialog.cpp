// The condition dialog and its left values: the caller's condition changes
// only on an accepted complete expression, and a left value takes the values
// its monitored item computes from frames.

#include "dialogtestutil.h"
#include "msgcatcher.h"
#include "warningcatcher.h"

#include <bexwall/mntdetail.h>
#include <bexwall/qualifydialog.h>

#include <quillon/xmlio.h>

using namespace NS_CANDriver;
using namespace NS_GvxClass::N_LogicEditor;
using N_QualifyDialog::TLeftVal;

namespace {

// A half-unit signal in the first byte of 0x123 on the first channel.
TLeftVal* leftValue(NS_Pandrel::ECANMsgDrct direction = NS_Pandrel::CANMSG_DRCT_RX, quint8 channel = 0)
{
    // With byte position 0, bit 0, length 8 and lsb 0.5, a raw first byte r reads as r times 0.5.
    // For example, frameWith(5) gives 2.5 in valuesFromFrames.
    TCANdataDetail signal;
    signal.setName(QStringLiteral("Temp"));
    signal.setBytePos(0);
    signal.setBitPos(0);
    signal.setLen(8);
    signal.setLsb(0.5);
    // The identifier 0x123 with false matches the frame frameWith builds (id 0x123, extended
    // false), so those frames reach this item.
    TCANdataID message(0x123, false, QStringLiteral("Msg"));
    // The caller owns the returned left value; every test wraps it in a unique_ptr.
    return new TLeftVal(new TMntDetail_normal(&signal, &message, channel, direction, true));
}

// Builds a one-byte received frame on 0x123; dlc 1 agrees with the single data byte.
NS_Pandrel::TBscanRawpack frameWith(unsigned char raw)
{
    NS_Pandrel::TBscanRawpack frame;
    frame.id = 0x123;
    frame.extended = false;
    frame.direction = NS_Pandrel::CANMSG_DRCT_RX;
    frame.data = NS_Pandrel::TCANBytes({raw});
    frame.dlc = 1;
    return frame;
}

// The parent passed to the constructor takes the relation as a child, which is why confirm sees a
// child count of 1 without any explicit add. The right value is stored as an F64.
TCellRelation* relationOn(TCell* parent, TValLeft* left, double right)
{
    auto* cell = new TCellRelation(parent);
    cell->setLeftValue(left);
    cell->rightValue() = NS_GvxClass::TFmtVal(NS_GvxClass::F64, right);
    return cell;
}

} // namespace

class TstQualifyDialog : public QObject
{
    Q_OBJECT

private slots:
    // Traces raw bytes through the half-unit scale. Byte 5 gives 2.5, which reads as 2 through
    // value_i64. Byte 7 gives 3.5, which reads as 4.
    void valuesFromFrames()
    {
        std::unique_ptr<TLeftVal> value(leftValue());
        // Before any frame the value counts as not new and reads 0.
        QVERIFY(!value->isNewVal());
        QCOMPARE(value->value(), 0.0);
        value->item()->tryCalResult(frameWith(5));
        QVERIFY(value->isNewVal());
        QCOMPARE(value->value(), 2.5);
        QCOMPARE(value->value_i64(), 2LL);
        value->item()->tryCalResult(frameWith(7));
        QCOMPARE(value->value_i64(), 4LL);
        // A copy starts empty and receives on its own.
        std::unique_ptr<TValLeft> copy(value->clone());
        QVERIFY(!copy->isNewVal());
        QCOMPARE(copy->value(), 0.0);
        // The clone is held as a TValLeft, so it is cast back to reach item(). Feeding byte 2
        // gives 1.0 while the original keeps 3.5, so each value has its own item.
        static_cast<TLeftVal*>(copy.get())->item()->tryCalResult(frameWith(2));
        QCOMPARE(copy->value(), 1.0);
        QCOMPARE(value->value(), 3.5);
        // Resetting clears both the new-value flag and the value.
        value->initToDefault();
        QVERIFY(!value->isNewVal());
        QCOMPARE(value->value(), 0.0);
    }

    // Channel 0 is named CAN1 and channel 1 is named CAN2, and the direction adds rx or tx after
    // it.
    void names_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("rx") << int(NS_Pandrel::CANMSG_DRCT_RX) << 0 << "-CAN1rx";
        QTest::newRow("tx") << int(NS_Pandrel::CANMSG_DRCT_TX) << 1 << "-CAN2tx";
    }
    void names()
    {
        QFETCH(int, direction);
        QFETCH(int, channel);
        QFETCH(QString, suffix);
        std::unique_ptr<TLeftVal> value(leftValue(NS_Pandrel::ECANMsgDrct(direction), quint8(channel)));
        // The name is the item's display text with the channel-and-direction suffix appended.
        QCOMPARE(value->getName(), value->item()->getTextOfDisplay() + suffix);
        QVERIFY(value->getName().startsWith("Temp"));
    }

    // Saves inside a "cell" element and adds an empty sibling. Reading the cell restores a value
    // with the same name, and reading the empty element gives null.
    void xmlRoundTrip()
    {
        std::unique_ptr<TLeftVal> value(leftValue(NS_Pandrel::CANMSG_DRCT_TX, 1));
        NS_UTLib::TXmlWriter writer(QStringLiteral("doc"));
        writer.entry(QStringLiteral("cell"));
        value->save(writer);
        writer.exit();
        writer.entry(QStringLiteral("empty"));
        writer.exit();
        QString text;
        writer.save(text);
        NS_UTLib::TXmlLoader loader(text);
        QVERIFY(loader.entry(QStringLiteral("cell"), NS_UTLib::TXmlLoader::HINT_SILENT));
        std::unique_ptr<TValLeft> loaded(TLeftVal::newLeftVal(loader));
        QVERIFY(loaded);
        QCOMPARE(loaded->getName(), value->getName());
        // After reading, the loader is still on "cell", so the exit pairs with the entry.
        QCOMPARE(loader.getTag(), QStringLiteral("cell"));
        loader.exit();
        QVERIFY(loader.entry(QStringLiteral("empty"), NS_UTLib::TXmlLoader::HINT_SILENT));
        QVERIFY(!TLeftVal::newLeftVal(loader));
    }

    // A stored item whose channel is none of an adapter's gives no value,
    // with a warning, rather than an item on another channel.
    void outOfRangeItemGivesNoValue()
    {
        std::unique_ptr<TLeftVal> value(leftValue(NS_Pandrel::CANMSG_DRCT_TX, 1));
        NS_UTLib::TXmlWriter writer(QStringLiteral("doc"));
        writer.entry(QStringLiteral("cell"));
        value->save(writer);
        writer.exit();
        QString text;
        writer.save(text);
        // Checks that the attribute is present first, so the replace cannot silently leave channel
        // 1 in place.
        QVERIFY(text.contains(" channel=\"1\""));
        text.replace(" channel=\"1\"", " channel=\"300\"");
        NS_UTLib::TXmlLoader loader(text);
        QVERIFY(loader.entry(QStringLiteral("cell"), NS_UTLib::TXmlLoader::HINT_SILENT));
        // Collects the warnings raised while the changed element is read.
        TWarningCatcher catcher;
        QVERIFY(!TLeftVal::newLeftVal(loader));
        QCOMPARE(catcher.warnings, QStringList{"Condition: a monitored item left out: CAN channel beyond CAN4"});
        // Even when no value is produced, the loader stays on the element it entered.
        QCOMPARE(loader.getTag(), QStringLiteral("cell"));
    }

    // The rows are OK on a complete expression, OK on an AND whose inner logic cell has no
    // relation, and Cancel on a complete expression.
    void confirm_data()
    {
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK complete") << true << true;
        QTest::newRow("OK without operands") << false << true;
        QTest::newRow("Cancel") << true << false;
    }
    void confirm()
    {
        QFETCH(bool, complete);
        QFETCH(bool, accept);
        // Collects error messages. Only the OK-without-operands row is expected to produce one.
        TMsgCatcher catcher;
        std::unique_ptr<TLeftVal> offered(leftValue());
        QList<TValLeft const*> values{offered.get()};
        // The node starts as an OR with one relation whose right value is 1, so an unchanged node
        // can be told apart from an edited one.
        TCellLogic node(nullptr);
        node.setOpType(TOpOR::getInst());
        relationOn(&node, offered->clone(), 1);
        TCellLogic* inner = nullptr;
        {
            // Kept in its own scope so the dialog is destroyed before the node is checked.
            TQualifyDialog dialog(values, &node, nullptr);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("condition edit"));
            QCOMPARE(dialog.objectName(), QStringLiteral("UIQualifyDialog"));
            // The working copy is returned as const, so it is cast to edit it the way a user
            // would: clear it, switch to AND and add an inner logic cell.
            auto* copy = const_cast<TCellLogic*>(dialog.workingCopy());
            copy->clear();
            copy->setOpType(TOpAND::getInst());
            inner = new TCellLogic(copy);
            if (complete)
                relationOn(inner, offered->clone(), 2);
            // The dialog is shown so that isVisible reports whether OK or reject closed it.
            dialog.show();
            if (accept)
                pressOk(&dialog);
            else
                dialog.reject();
            // Complete with OK hides the dialog and Cancel hides it too. OK on an incomplete
            // expression leaves it open.
            QCOMPARE(dialog.isVisible(), complete ? false : accept);
            if (accept && complete)
                QCOMPARE(dialog.workingCopy()->getChildCount(), 0);
            // Closes the dialog in the row where OK left it open.
            dialog.reject();
        }
        if (accept && complete) {
            QCOMPARE(node.opType(), static_cast<TOpLogic const*>(TOpAND::getInst()));
            QCOMPARE(node.getChildCount(), 1);
            // The node holds the very same inner cell pointer, so accepted children are handed
            // over rather than copied.
            QCOMPARE(node.getChild(0), static_cast<TCell*>(inner));
            QVERIFY(catcher.errors.isEmpty());
        } else {
            QCOMPARE(node.opType(), static_cast<TOpLogic const*>(TOpOR::getInst()));
            QCOMPARE(node.getChildCount(), 1);
            // The original relation with right value 1 survives both a cancel and an incomplete
            // OK.
            QCOMPARE(static_cast<TCellRelation*>(node.getChild(0))->rightValue().value(), 1.0L);
            QCOMPARE(catcher.errors, accept ? QStringList{"logic op must has cal object!"} : QStringList());
        }
    }

    // The user-action button stays hidden until actvUserAction sets its text and callback.
    // Clicking it calls the callback once with the given context and the dialog as parent.
    void userAction()
    {
        std::unique_ptr<TLeftVal> offered(leftValue());
        QList<TValLeft const*> values{offered.get()};
        TCellLogic node(nullptr);
        TQualifyDialog dialog(values, &node, nullptr);
        dialog.show();
        QVERIFY(!dialog.m_pBNUserAction->isVisible());
        // Records what the callback received. It is reached through the void* context because the
        // lambda captures nothing.
        struct RCall
        {
            int calls = 0;
            QWidget* parent = nullptr;
        } call;
        dialog.actvUserAction(QStringLiteral("Monitor"), &call, [](void* context, QWidget* parent) {
            auto* seen = static_cast<RCall*>(context);
            ++seen->calls;
            seen->parent = parent;
        });
        QVERIFY(dialog.m_pBNUserAction->isVisible());
        QCOMPARE(dialog.m_pBNUserAction->text(), QStringLiteral("Monitor"));
        dialog.m_pBNUserAction->click();
        QCOMPARE(call.calls, 1);
        QCOMPARE(call.parent, static_cast<QWidget*>(&dialog));
    }
};

int main(int argc, char** argv)
{
    return runWithProgramKind<TstQualifyDialog>(argc, argv, 6);
}

#include "tst_qualifydialog.moc"
