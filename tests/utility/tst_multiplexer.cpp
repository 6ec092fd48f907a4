/*
 * Tests multiplexed signals, where a switch signal's decoded value decides whether its target
 * signals are present. Covered are condition lists and their text, presence by switch value and by
 * payload, the switch coding a target copies, displays, editors, XML save and load with their
 * fallbacks, and a message's switch and target tables. TTestMessage is a minimal
 * IDetailGroup_multiplexer that owns its TDataDetail signals and reads the tables m_switchTargets
 * and m_targetSwitch back as sorted names. Relation tests add signals, change roles through the
 * group's setDataDetailTypeToMultiplexer calls or rebuild them with syncMultiplexerRelationship,
 * then compare the tables.
 */
#include "testsignal_p.h"

#include <quillon/multiplexer.h>
#include <quillon/signaldef.h>
#include <quillon/textdisplay.h>
#include <quillon/xmlio.h>

#include <QLineEdit>
#include <QScopedPointer>
#include <QtTest>

#include <limits>
#include <memory>
#include <vector>

using namespace NS_UTLib;

namespace {

using TSignalPtr = std::unique_ptr<TDataDetail>;

// Switch conditions as (lo, hi) pairs.
using TRanges = QList<QPair<int, int>>;

// A message owning its signals, with a look into the relation tables.
class TTestMessage : public IDetailGroup_multiplexer
{
public:
    TTestMessage() = default;
    // Copies carry the message's own data only; tests add signals themselves.
    TTestMessage(TTestMessage const& other)
        : IDetailGroup_multiplexer(other)
    {
    }
    // Assignment copies only the base part, so the assignee keeps its own signals, its id and, as
    // syncAfterCopyingTheSignals shows, its relation tables.
    TTestMessage& operator=(TTestMessage const& other)
    {
        IDetailGroup_multiplexer::operator=(other);
        return *this;
    }

    // Each signal lives on the heap behind a unique_ptr, so the returned pointer stays valid as
    // the vector grows; the role is set directly, without entering the message's tables.
    TDataDetail* add(QString const& name, int mswId = -1, EDataDetailType type = DDT_NORMAL)
    {
        m_signals.push_back(TSignalPtr(new TDataDetail(EBO_LSB)));
        TDataDetail* signal = m_signals.back().get();
        signal->setName(name);
        signal->setMswID(mswId);
        signal->setDataDetailType(type);
        return signal;
    }

    void save(TXmlWriter& writer) const override { IDetailGroup_multiplexer::save(writer); }
    void load(TXmlLoader& loader) override { IDetailGroup_multiplexer::load(loader); }
    int count() const override { return int(m_signals.size()); }
    void clear() override
    {
        IDetailGroup_multiplexer::clear();
        m_signals.clear();
    }
    // Unchecked, unlike value, which returns null for any index outside 0..count()-1.
    IDataDetail* at(int index) const override { return m_signals[size_t(index)].get(); }
    IDataDetail_multiplexer* value(int index) const override
    {
        return index >= 0 && index < count() ? m_signals[size_t(index)].get() : nullptr;
    }
    // A clone starts with no signals, since the copy constructor adds none.
    IDetailGroup* clone() const override { return new TTestMessage(*this); }
    QString getName() const override { return QStringLiteral("message"); }
    unsigned int getID() const override { return m_id; }
    // Ignored; the name is fixed.
    void setName(QString const&) override {}
    void setID(unsigned int id) override { m_id = id; }
    // QString::arg with base 16 gives lowercase digits with no padding.
    QString getTextOfFormatted() const override { return QStringLiteral("0x%1").arg(m_id, 0, 16); }

    // Names of the registered targets of a switch, sorted; "-" when the
    // switch is no key of the switch table.
    QString targetsOf(IDataDetail_multiplexer* switchSignal) const
    {
        // "-" marks a switch absent from the table; an empty string marks one listed with no
        // targets.
        if (!m_switchTargets.contains(switchSignal))
            return QStringLiteral("-");
        QStringList names;
        for (IDataDetail_multiplexer* target : m_switchTargets.value(switchSignal))
            names << target->getName();
        names.sort();
        return names.join(QLatin1Char(','));
    }
    // A target with no entry gives a null pointer.
    IDataDetail_multiplexer* switchOf(IDataDetail_multiplexer* target) const { return m_targetSwitch.value(target); }
    QStringList switchNames() const
    {
        QStringList names;
        // Sorted so tests can compare against a fixed list.
        for (IDataDetail_multiplexer* signal : getMultiplexerAll_switch())
            names << signal->getName();
        names.sort();
        return names;
    }

private:
    std::vector<TSignalPtr> m_signals;
    unsigned int m_id = 0;
};

QString conditionsText(IDataDetail_multiplexer const& signal)
{
    return signal.getMswDescForConditionAll();
}

QString xmlOf(IDataDetail_multiplexer const& signal)
{
    TXmlWriter writer(QStringLiteral("root"));
    // The qualified call runs IDataDetail_multiplexer's own save, whatever TDataDetail overrides.
    signal.IDataDetail_multiplexer::save(writer);
    QString text;
    writer.save(text);
    return text;
}

// A signal whose multiplexing part is read from `element`.
TSignalPtr loadedFrom(QString const& element)
{
    TSignalPtr signal(new TDataDetail(EBO_LSB));
    // Wrapping the element in root puts it where load looks; an empty element string gives an
    // empty root.
    TXmlLoader loader(QStringLiteral("<root>%1</root>").arg(element));
    signal->IDataDetail_multiplexer::load(loader);
    return signal;
}

} // namespace

class TestMultiplexer : public QObject
{
    Q_OBJECT

private slots:
    // A fresh signal has one (0:0) condition, no display and a default unsigned 8-bit coding with
    // lsb 1 and activity 0 to 255; the coding's byte order is LSB even though the signal was built
    // with EBO_MSB.
    void freshSignal()
    {
        TDataDetail signal(EBO_MSB);
        QCOMPARE(signal.getMswID(), -1);
        QCOMPARE(conditionsText(signal), QStringLiteral("(0:0)"));
        QVERIFY(!signal.getTextDisplay());
        QCOMPARE(int(signal.getDataDetailType()), int(DDT_NORMAL));
        QCOMPARE(signal.getDispType(), 0);
        QVERIFY(signal.getDispOption().isEmpty());

        TMultiplexer const& coding = signal.getMultiplexer();
        QCOMPARE(coding.getBytePos(), 0);
        QCOMPARE(coding.getBitPos(), 0);
        QCOMPARE(coding.getLen(), 8);
        QCOMPARE(coding.getLsb(), 1.0);
        QCOMPARE(coding.getOffset(), 0.0);
        QCOMPARE(coding.getMinActivity(), 0.0);
        QCOMPARE(coding.getMaxActivity(), 255.0);
        QCOMPARE(int(coding.getByteOrder()), int(EBO_LSB));
        QCOMPARE(int(coding.getBsNumType()), int(BS_UINT));
        QCOMPARE(int(coding.getDataDetailType()), int(DDT_NORMAL));
    }

    void switchCodingCopiesThroughGetters()
    {
        // A 64-bit float signal forces its length and bit position.
        TDataDetail source = makeDetail(EBO_MSB, BS_FLOAT64, 7, 0, 64, -0.5, 3.0);
        source.setMinActivity(-9.0);
        source.setMaxActivity(9.0);
        // The coding is a snapshot read through the source's getters, including the min and max
        // activity set just above.
        TMultiplexer coding(source);
        QCOMPARE(coding.getBytePos(), 7);
        QCOMPARE(coding.getLen(), 64);
        QCOMPARE(coding.getLsb(), -0.5);
        QCOMPARE(coding.getOffset(), 3.0);
        QCOMPARE(coding.getMinActivity(), -9.0);
        QCOMPARE(coding.getMaxActivity(), 9.0);
        QCOMPARE(int(coding.getByteOrder()), int(EBO_MSB));
        QCOMPARE(int(coding.getBsNumType()), int(BS_FLOAT64));

        // Its own setters keep what they are given; naming setters do nothing.
        coding.setLen(70);
        // Nothing is checked against the BS_FLOAT64 type copied from the source: 70 and -3 are
        // kept.
        coding.setBitPos(-3);
        coding.setName(QStringLiteral("x"));
        coding.setDataDetailType(DDT_TARGET);
        QCOMPARE(coding.getLen(), 70);
        QCOMPARE(coding.getBitPos(), -3);
        QVERIFY(coding.getName().isEmpty());
        // The role setter is ignored too, so the coding stays DDT_NORMAL.
        QCOMPARE(int(coding.getDataDetailType()), int(DDT_NORMAL));
    }

    void conditionType()
    {
        // The constructor puts the smaller bound in lo.
        const RMswCondition swapped(9, 3);
        QCOMPARE(swapped.lo, 3);
        QCOMPARE(swapped.hi, 9);
        // Registered under its namespaced name, so it can be carried in a QVariant, as the next
        // lines do.
        QCOMPARE(QMetaType::typeName(qMetaTypeId<RMswCondition>()), "NS_UTLib::RMswCondition");
        const QVariant carried = QVariant::fromValue(RMswCondition(-1, 4));
        QCOMPARE(carried.value<RMswCondition>().lo, -1);
        QCOMPARE(carried.value<RMswCondition>().hi, 4);
    }

    void conditionsSortAndDescribe()
    {
        TDataDetail signal(EBO_LSB);
        // Each pair is put in order, {5, 1} becoming (1:5), and the list is sorted by lower bound.
        signal.setMswCondition(QList<QPair<int, int>>{{5, 1}, {0, 0}, {3, 9}});
        QCOMPARE(conditionsText(signal), QStringLiteral("(0:0),(1:5),(3:9)"));
        // true gives the short form: a single value alone, a range as lo : hi.
        QCOMPARE(IDataDetail_multiplexer::getMswDescForCondition(RMswCondition(3, 3), true), QStringLiteral("3"));
        QCOMPARE(IDataDetail_multiplexer::getMswDescForCondition(RMswCondition(1, 5), true), QStringLiteral("1 : 5"));
        QCOMPARE(IDataDetail_multiplexer::getMswDescForCondition(RMswCondition(3, 3), false), QStringLiteral("(3:3)"));

        // Equal lower bounds come out in the reverse of their given order.
        signal.setMswCondition(QList<RMswCondition>{RMswCondition(8, 10), RMswCondition(1, 2), RMswCondition(1, 5)});
        QCOMPARE(conditionsText(signal), QStringLiteral("(1:5),(1:2),(8:10)"));
        // Handing a signal its own list sorts it in place.
        signal.setMswCondition(signal.getMswCondition());
        // The list now holds (1:5) before (1:2); reversing that pair once more yields (1:2),(1:5).
        QCOMPARE(conditionsText(signal), QStringLiteral("(1:2),(1:5),(8:10)"));

        // An empty list stays empty; no default (0:0) comes back.
        signal.setMswCondition(QList<RMswCondition>());
        QCOMPARE(conditionsText(signal), QString());
    }

    void presenceBySwitchValue_data()
    {
        // The target below holds 0..3 and 8..10; the rows test each bound, the gap at 4, 11 above
        // and -1 below.
        QTest::addColumn<int>("switchValue");
        QTest::addColumn<bool>("present");
        QTest::newRow("0") << 0 << true;
        QTest::newRow("3") << 3 << true;
        QTest::newRow("4") << 4 << false;
        QTest::newRow("8") << 8 << true;
        QTest::newRow("10") << 10 << true;
        QTest::newRow("11") << 11 << false;
        QTest::newRow("-1") << -1 << false;
    }
    void presenceBySwitchValue()
    {
        QFETCH(int, switchValue);
        QFETCH(bool, present);
        TDataDetail target(EBO_LSB);
        target.setDataDetailType(DDT_TARGET);
        target.setMswCondition(QList<QPair<int, int>>{{8, 10}, {0, 3}});
        QCOMPARE(target.shouldActvForMswCondition(switchValue), present);

        // Normal signals and switches are always present.
        TDataDetail other(EBO_LSB);
        // Role alone decides here: the same values pass for normal and switch signals whatever
        // their conditions.
        QVERIFY(other.shouldActvForMswCondition(switchValue));
        other.setDataDetailType(DDT_SWITCH);
        QVERIFY(other.shouldActvForMswCondition(switchValue));
    }

    // The switch is a signed byte scaled by 0.5: raw r decodes as r / 2 and
    // the decoded value rounds halves upward.
    void presenceByPayload_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<bool>("present");
        QTest::newRow("2.5 rounds to 3") << 5 << true;
        QTest::newRow("-0.5 rounds to 0") << -1 << true;
        QTest::newRow("3.5 rounds to 4") << 7 << false;
        QTest::newRow("4.5 rounds to 5") << 9 << false;
        QTest::newRow("7.5 rounds to 8") << 15 << true;
        QTest::newRow("10.5 rounds to 11") << 21 << false;
        // With the single value -2 among the conditions, this row and the -1.5 row show the
        // direction of rounding: -2.5 reaches -2 and is present, while -1.5 reaches -1 and falls
        // between ranges.
        QTest::newRow("-2.5 rounds to -2") << -5 << true;
        QTest::newRow("-3.5 rounds to -3") << -7 << false;
        QTest::newRow("-1.5 rounds to -1") << -3 << false;
    }
    void presenceByPayload()
    {
        QFETCH(int, raw);
        QFETCH(bool, present);
        // The switch is a signed 8-bit field at byte 1 with lsb 0.5.
        const TDataDetail switchSignal = makeDetail(EBO_LSB, BS_SINT, 1, 0, 8, 0.5);
        TDataDetail target = makeDetail(EBO_LSB, BS_UINT, 0, 0, 8, 2.0, 1.0);
        target.setDataDetailType(DDT_TARGET);
        target.setMswCondition(QList<QPair<int, int>>{{0, 3}, {8, 10}, {-2, -2}});
        // The target copies the switch's coding, so it can decode the switch from a payload by
        // itself.
        target.freshMultiplexerNswitchValueCalInformation(switchSignal);

        // Byte 0 is the target's own field, where 7 × 2 + 1 gives the 15 checked below; byte 1
        // holds raw as a signed byte.
        const QByteArray payload = QByteArray(1, '\x07') + char(qint8(raw));
        const QVector<unsigned char> vector(payload.begin(), payload.end());
        QCOMPARE(target.shouldActvForMswCondition(payload), present);
        // The QVector overload must agree with the QByteArray one.
        QCOMPARE(target.shouldActvForMswCondition(vector), present);

        // Gated value and text: the decoded 15, or what the caller gave.
        QCOMPARE(target.value(payload, -99.0), present ? 15.0 : -99.0);
        QCOMPARE(target.value(vector, -99.0), present ? 15.0 : -99.0);
        QCOMPARE(target.getDispText(payload, QStringLiteral("--")), present ? QStringLiteral("15") : "--");
        QCOMPARE(target.getDispText(vector, QStringLiteral("--")), present ? QStringLiteral("15") : "--");
    }

    // An empty list, unlike a fresh signal's (0:0), leaves a target absent for every value and
    // payload.
    void targetWithoutConditionsIsNeverPresent()
    {
        TDataDetail target(EBO_LSB);
        target.setDataDetailType(DDT_TARGET);
        target.setMswCondition(QList<RMswCondition>());
        for (int v : {-1, 0, 1, 255})
            QVERIFY(!target.shouldActvForMswCondition(v));
        QVERIFY(!target.shouldActvForMswCondition(QByteArray(1, '\0')));
    }

    // The conditions prepared for many switch values hold for exactly the
    // values the conditions hold for: around every bound, at the edges of
    // the 64-value bit set, at the int limits and beyond them.
    void preparedConditionsAgree_data()
    {
        QTest::addColumn<TRanges>("conditions");
        QTest::newRow("none") << TRanges{};
        QTest::newRow("one value") << TRanges{{5, 5}};
        QTest::newRow("one range") << TRanges{{2, 5}};
        QTest::newRow("several ranges") << TRanges{{10, 10}, {1, 1}, {4, 6}};
        // Conditions spanning 64 values, then 65 in the next row, sit on either side of the
        // 64-value bit set.
        QTest::newRow("64 values as bits") << TRanges{{0, 0}, {63, 63}};
        QTest::newRow("65 values as ranges") << TRanges{{0, 0}, {64, 64}};
        QTest::newRow("overlapping and adjacent") << TRanges{{3, 8}, {5, 6}, {9, 70}, {100, 120}};
        QTest::newRow("one inside another") << TRanges{{0, 300}, {20, 30}};
        QTest::newRow("negative") << TRanges{{-40, -30}, {-2, 2}};
        // At the int limits, bound ± 1 in the test below steps outside int.
        QTest::newRow("int limits") << TRanges{{INT_MIN, INT_MIN + 1}, {INT_MAX - 1, INT_MAX}};
        QTest::newRow("whole int") << TRanges{{INT_MIN, INT_MAX}};
    }
    void preparedConditionsAgree()
    {
        QFETCH(TRanges, conditions);
        TDataDetail target(EBO_LSB);
        target.setDataDetailType(DDT_TARGET);
        target.setMswCondition(conditions);
        // Built from the stored list, after setMswCondition has ordered it.
        TMswConditionSet const prepared(target.getMswCondition());

        // Every integer in -100..400 covers the small rows densely; the next loop adds each bound
        // and its neighbours for the wide ones.
        QList<double> values;
        for (int v = -100; v <= 400; ++v)
            values << v;
        for (QPair<int, int> const& c : conditions)
            for (double bound : {double(c.first), double(c.second)})
                values << bound - 1 << bound << bound + 1;
        double const inf = std::numeric_limits<double>::infinity();
        // Values beyond int, both infinities and NaN; NaN fails every comparison, so no condition
        // may hold it.
        values << INT_MIN << INT_MAX << -2147483649.0 << 2147483648.0 << -1e12 << 1e12 << -inf << inf
               << std::numeric_limits<double>::quiet_NaN();
        for (double v : values) {
            // The brute-force reference: a value is expected when any raw, unsorted pair contains
            // it.
            bool expected = false;
            for (QPair<int, int> const& c : conditions)
                expected = expected || (c.first <= v && v <= c.second);
            QVERIFY2(prepared.holds(v) == expected, qPrintable(QString::number(v, 'g', 17)));
            // Only values that fit int reach the int overload, since converting a double outside
            // int's range to int is undefined.
            if (v >= INT_MIN && v <= INT_MAX)
                QCOMPARE(target.shouldActvForMswCondition(int(v)), expected);
        }
        // A default-constructed set holds nothing.
        QVERIFY(!TMswConditionSet().holds(0.0));
    }

    // A target decodes its switch with the coding it holds now: the one it
    // was last given, copied or loaded.
    void switchDecodingFollowsTheCoding()
    {
        TDataDetail const switchA = makeDetail(EBO_LSB, BS_UINT, 0, 0, 8);
        TDataDetail const switchB = makeDetail(EBO_LSB, BS_UINT, 1, 0, 8, 2.0, 1.0);
        // switchA reads byte 0 and switchB byte 1, so the two codings see different switch values
        // in one payload.
        QByteArray const payload = QByteArray::fromHex("0302");
        auto targetOf = [](TDataDetail const& switchSignal) {
            TDataDetail target(EBO_LSB);
            target.setDataDetailType(DDT_TARGET);
            target.setMswCondition(QList<QPair<int, int>>{{5, 5}});
            target.freshMultiplexerNswitchValueCalInformation(switchSignal);
            return target;
        };
        TDataDetail target = targetOf(switchA); // switch 3
        QVERIFY(!target.shouldActvForMswCondition(payload));
        // Refreshing with switchB replaces the coding copied from switchA, so the condition 5 now
        // matches.
        target.freshMultiplexerNswitchValueCalInformation(switchB); // switch 2 x 2 + 1
        QVERIFY(target.shouldActvForMswCondition(payload));

        // Copy construction and assignment carry the current coding along.
        TDataDetail const copy(target);
        QVERIFY(copy.shouldActvForMswCondition(payload));
        TDataDetail assigned = targetOf(switchA);
        assigned = target;
        QVERIFY(assigned.shouldActvForMswCondition(payload));
        // loaded starts with switchA's coding; the load below replaces it with the switchB coding
        // saved in target's XML.
        TSignalPtr loaded(new TDataDetail(targetOf(switchA)));
        QVERIFY(!loaded->shouldActvForMswCondition(payload));
        TXmlLoader loader(xmlOf(target));
        loaded->IDataDetail_multiplexer::load(loader);
        QVERIFY(loaded->shouldActvForMswCondition(payload));
    }

    void gatedValueOfNormalSignalsIsTheDecodedValue()
    {
        const QByteArray payload = QByteArray::fromHex("30A1");
        // For both roles the gated value equals the plain value even with an empty condition list,
        // which would leave a target absent.
        for (EDataDetailType type : {DDT_NORMAL, DDT_SWITCH}) {
            TDataDetail signal = makeDetail(EBO_LSB, BS_UINT, 0, 4, 8);
            signal.setDataDetailType(type);
            signal.setMswCondition(QList<RMswCondition>());
            QCOMPARE(signal.value(payload, -1.0), signal.value(payload));
            QCOMPARE(signal.value(payload, -1.0), 19.0);
            QCOMPARE(signal.getDispText(payload, QStringLiteral("--")), QStringLiteral("19"));
        }
    }

    void gatedTextUsesTheDisplay()
    {
        TDataDetail signal = makeDetail(EBO_LSB, BS_UINT, 0, 0, 8);
        signal.setTextDisplay(new TTextDisplay_hex_val);
        // The hex-and-value display reports type 1 and shows 255 both ways; without a display the
        // plain number is shown.
        QCOMPARE(signal.getDispText(QByteArray::fromHex("FF"), QStringLiteral("--")), QStringLiteral("0xFF <255>"));
        QCOMPARE(signal.getDispType(), 1);
        signal.setTextDisplay(nullptr);
        QCOMPARE(signal.getDispText(QByteArray::fromHex("FF"), QStringLiteral("--")), QStringLiteral("255"));
    }

    // A signal that keeps its display elsewhere is honoured by the display
    // queries and the gated text.
    void displayKeptElsewhere()
    {
        class TOwnDisplay : public TDataDetail
        {
        public:
            TOwnDisplay()
                : TDataDetail(EBO_LSB)
            {
            }
            // Keeps the display in m_own, away from the base storage.
            void setTextDisplay(TTextDisplay* display) override { m_own.reset(display); }
            TTextDisplay* getTextDisplay() const override { return m_own.data(); }

        private:
            QScopedPointer<TTextDisplay> m_own;
        };
        TOwnDisplay signal;
        signal.setTextDisplay(new TTextDisplay_PCODE);
        // getDispType and getDispText reach the display through the virtual getter.
        QCOMPARE(signal.getDispType(), 8);
        QCOMPARE(signal.getDispText(QByteArray::fromHex("C1"), QStringLiteral("--")), QStringLiteral("P00C1"));
        // The qualified call shows that the base storage is still empty.
        QVERIFY(!signal.IDataDetail_multiplexer::getTextDisplay());
    }

    void copiesOwnTheirDisplay()
    {
        TDataDetail signal(EBO_LSB);
        signal.setMswID(4);
        signal.setDataDetailType(DDT_TARGET);
        signal.setMswCondition(QList<QPair<int, int>>{{2, 3}});
        signal.setTextDisplay(new TTextDisplay_bin);

        TDataDetail copy(signal);
        QVERIFY(copy.getTextDisplay());
        // The copy clones the display: same type, another object.
        QVERIFY(copy.getTextDisplay() != signal.getTextDisplay());
        QCOMPARE(copy.getDispType(), 2);
        QCOMPARE(copy.getMswID(), 4);
        QCOMPARE(int(copy.getDataDetailType()), int(DDT_TARGET));
        QCOMPARE(conditionsText(copy), QStringLiteral("(2:3)"));

        TDataDetail assigned(EBO_MSB);
        assigned.setTextDisplay(new TTextDisplay_ascii);
        // Assignment replaces the ascii display with a clone of the binary one.
        assigned = signal;
        QCOMPARE(assigned.getDispType(), 2);
        QVERIFY(assigned.getTextDisplay() != signal.getTextDisplay());

        TDataDetail& self = assigned;
        TTextDisplay* before = assigned.getTextDisplay();
        // Self-assignment keeps the existing display object instead of cloning it.
        assigned = self;
        QCOMPARE(assigned.getTextDisplay(), before);

        TDataDetail plain(EBO_LSB);
        // Assigning a signal that has no display drops the assignee's display.
        assigned = plain;
        QVERIFY(!assigned.getTextDisplay());
    }

    void editorWithoutDisplay()
    {
        TDataDetail signal(EBO_LSB);
        QWidget parent;
        QWidget* editor = signal.createEditor(&parent);
        auto* line = qobject_cast<QLineEdit*>(editor);
        QVERIFY(line);
        QCOMPARE(editor->parent(), &parent);
        // Without a display the value is shown as its plain number text.
        signal.setEditorData(QVariant(12.5), editor);
        QCOMPARE(line->text(), QStringLiteral("12.5"));
        line->setText(QStringLiteral("  7 "));
        // Read back with the surrounding spaces trimmed.
        QCOMPARE(signal.getEditorData(editor), QVariant(QStringLiteral("7")));

        // Another kind of editor is left alone.
        QWidget other;
        // A widget that is not a QLineEdit is ignored, and reading from it gives an invalid
        // QVariant.
        signal.setEditorData(QVariant(1), &other);
        QVERIFY(!signal.getEditorData(&other).isValid());
    }

    void editorWithDisplay()
    {
        TDataDetail signal(EBO_LSB);
        signal.setTextDisplay(new TTextDisplay_hex_val);
        QWidget parent;
        QWidget* editor = signal.createEditor(&parent);
        auto* line = qobject_cast<QLineEdit*>(editor);
        QVERIFY(line);
        signal.setEditorData(QVariant(255.0), editor);
        // In the editor the display gives only the hex text, without the <255> part that
        // getDispText adds.
        QCOMPARE(line->text(), QStringLiteral("0xFF"));
    }

    void xmlRoundTrip()
    {
        TDataDetail signal = makeDetail(EBO_LSB, BS_UINT, 0, 0, 8);
        signal.setMswID(12);
        signal.setDataDetailType(DDT_TARGET);
        // Sorted on set, so the XML holds (-4:2) first.
        signal.setMswCondition(QList<QPair<int, int>>{{8, 10}, {-4, 2}});
        signal.setTextDisplay(new TTextDisplay_enum(QStringLiteral("[2]<0:off><1:on>")));
        // Every field of this switch coding differs from its default, so a load that fell back to
        // defaults would fail the checks below.
        const TDataDetail switchSignal = makeDetail(EBO_MSB, BS_SINT, 6, 3, 12, -0.25, 7.5);
        signal.freshMultiplexerNswitchValueCalInformation(switchSignal);

        const QString text = xmlOf(signal);
        // Markers showing that the nested base part, the condition count and the second item are
        // written.
        QVERIFY2(text.contains(QStringLiteral("<i_data_detail/>")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("msw_condition count=\"2\"")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("<xsi_1 ")), qPrintable(text));

        TSignalPtr loaded(new TDataDetail(EBO_LSB));
        TXmlLoader loader(text);
        loaded->IDataDetail_multiplexer::load(loader);
        QCOMPARE(loaded->getMswID(), 12);
        QCOMPARE(int(loaded->getDataDetailType()), int(DDT_TARGET));
        QCOMPARE(conditionsText(*loaded), QStringLiteral("(-4:2),(8:10)"));
        QCOMPARE(loaded->getDispType(), 3);
        QCOMPARE(loaded->getDispOption(), signal.getDispOption());
        TMultiplexer const& coding = loaded->getMultiplexer();
        QCOMPARE(coding.getBytePos(), 6);
        QCOMPARE(coding.getBitPos(), 3);
        QCOMPARE(coding.getLen(), 12);
        QCOMPARE(coding.getLsb(), -0.25);
        QCOMPARE(coding.getOffset(), 7.5);
        QCOMPARE(int(coding.getByteOrder()), int(EBO_MSB));
        QCOMPARE(int(coding.getBsNumType()), int(BS_SINT));
        // Saving the loaded signal gives the same text, so nothing was lost or added on the way.
        QCOMPARE(xmlOf(*loaded), text);
    }

    void xmlFallbacks_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<int>("mswId");
        QTest::addColumn<int>("type");
        // -1 in display means no display object; otherwise it is the loaded display's type.
        QTest::addColumn<int>("display");
        // The older form: a single value in an attribute becomes a one-value range.
        QTest::newRow("old single condition") << "<dd_multiplexer msw_condition=\"4\" msw_id=\"2\"/>"
                                              << "(4:4)" << 2 << 0 << -1;
        // An element with no condition keeps one (-1:-1) condition, while an empty list element or
        // a missing element gives none.
        QTest::newRow("no condition at all") << "<dd_multiplexer/>"
                                             << "(-1:-1)" << -1 << 0 << -1;
        // Of three announced items only xsi_2 exists; it is read and its bounds are put in order.
        QTest::newRow("missing items skipped") << "<dd_multiplexer><msw_condition count=\"3\">"
                                                  "<xsi_2 lo=\"9\" hi=\"5\"/></msw_condition></dd_multiplexer>"
                                               << "(5:9)" << -1 << 0 << -1;
        // One item at the end of a forged count: one condition, at once.
        QTest::newRow("forged count") << "<dd_multiplexer><msw_condition count=\"2147483647\">"
                                         "<xsi_2147483646 lo=\"1\" hi=\"2\"/></msw_condition></dd_multiplexer>"
                                      << "(1:2)" << -1 << 0 << -1;
        // The missing lo reads as 0, and ordering gives (-3:0).
        QTest::newRow("missing bounds read as 0") << "<dd_multiplexer><msw_condition count=\"1\"><xsi_0 hi=\"-3\"/>"
                                                     "</msw_condition></dd_multiplexer>"
                                                  << "(-3:0)" << -1 << 0 << -1;
        // A huge count with only the first item present still yields just that item.
        QTest::newRow("damaged count") << "<dd_multiplexer><msw_condition count=\"2000000000\"><xsi_0 lo=\"1\" "
                                          "hi=\"1\"/></msw_condition></dd_multiplexer>"
                                       << "(1:1)" << -1 << 0 << -1;
        // Loaded items are not re-sorted, unlike those passed to setMswCondition.
        QTest::newRow("items kept in file order") << "<dd_multiplexer><msw_condition count=\"2\"><xsi_0 lo=\"7\" "
                                                     "hi=\"7\"/><xsi_1 lo=\"1\" hi=\"2\"/></msw_condition>"
                                                     "</dd_multiplexer>"
                                                  << "(7:7),(1:2)" << -1 << 0 << -1;
        QTest::newRow("empty list") << "<dd_multiplexer><msw_condition/></dd_multiplexer>"
                                    << "" << -1 << 0 << -1;
        // A role above the range comes back as 2, and a negative one as 0.
        QTest::newRow("role clamped") << "<dd_multiplexer data_detail_type=\"5\"/>"
                                      << "(-1:-1)" << -1 << 2 << -1;
        QTest::newRow("negative role") << "<dd_multiplexer data_detail_type=\"-1\"/>"
                                       << "(-1:-1)" << -1 << 0 << -1;
        // An unknown or missing display type still creates a display, of type 0.
        QTest::newRow("unknown display kind") << "<dd_multiplexer><text_display type=\"99\"/></dd_multiplexer>"
                                              << "(-1:-1)" << -1 << 0 << 0;
        QTest::newRow("display kind missing") << "<dd_multiplexer><text_display/></dd_multiplexer>"
                                              << "(-1:-1)" << -1 << 0 << 0;
        QTest::newRow("element missing") << ""
                                         << "" << -1 << 0 << -1;
    }
    void xmlFallbacks()
    {
        QFETCH(QString, element);
        QFETCH(QString, conditions);
        QFETCH(int, mswId);
        QFETCH(int, type);
        QFETCH(int, display);
        TSignalPtr signal = loadedFrom(element);
        QCOMPARE(conditionsText(*signal), conditions);
        QCOMPARE(signal->getMswID(), mswId);
        QCOMPARE(int(signal->getDataDetailType()), type);
        QCOMPARE(signal->getTextDisplay() ? signal->getDispType() : -1, display);
    }

    // Even without the multiplexing element, load clears the display and the conditions yet keeps
    // the MswID.
    void loadDropsTheDisplayEvenWithoutElement()
    {
        TDataDetail signal(EBO_LSB);
        signal.setTextDisplay(new TTextDisplay_hex_val);
        signal.setMswID(3);
        TXmlLoader loader(QStringLiteral("<root/>"));
        signal.IDataDetail_multiplexer::load(loader);
        QVERIFY(!signal.getTextDisplay());
        QVERIFY(signal.getMswCondition().isEmpty());
        QCOMPARE(signal.getMswID(), 3);
    }

    void switchCodingFallbacks()
    {
        // Preset values show which fields load overwrites and which it leaves.
        TMultiplexer coding;
        coding.setMinActivity(1.23456789);
        coding.setMaxActivity(-7.0);
        coding.setLsb(3.0);
        // Type 9 reads as BS_FLOAT64 and the unreadable bit_pos as 0; absent position, length, lsb
        // and offset read as 0 too, replacing the preset lsb 3.0.
        TXmlLoader loader(QStringLiteral("<root><multiplexer bin_unsigned=\"9\" bit_pos=\"x\"/></root>"));
        coding.load(loader);
        QCOMPARE(coding.getBytePos(), 0);
        QCOMPARE(coding.getBitPos(), 0);
        QCOMPARE(coding.getLen(), 0);
        QCOMPARE(coding.getLsb(), 0.0);
        QCOMPARE(coding.getOffset(), 0.0);
        // Min and max are absent from the element yet not reset: min comes back as 1.23457, six
        // significant digits of what was set, and max stays -7.
        QCOMPARE(coding.getMinActivity(), 1.23457);
        QCOMPARE(coding.getMaxActivity(), -7.0);
        QCOMPARE(int(coding.getBsNumType()), int(BS_FLOAT64));

        TXmlLoader noType(QStringLiteral("<root><multiplexer/></root>"));
        // A missing type attribute gives BS_UINT, not the earlier BS_FLOAT64.
        coding.load(noType);
        QCOMPARE(int(coding.getBsNumType()), int(BS_UINT));

        // Without the element nothing changes.
        coding.setLen(13);
        TXmlLoader empty(QStringLiteral("<root/>"));
        coding.load(empty);
        QCOMPARE(coding.getLen(), 13);
    }

    // ---- relations of a message ----

    void makingATargetMakesItsSwitch()
    {
        TTestMessage message;
        TDataDetail* s = message.add("S", 5);
        TDataDetail* t = message.add("T");
        s->setBytePos(2);
        s->setBitPos(4);
        s->setLen(6);
        s->setLsb(0.5);
        s->setOffset(-3.0);
        // s was normal; this one call makes it the switch, registers the pair both ways, and
        // copies s's MswID and coding fields into t.
        message.setDataDetailTypeToMultiplexer_target(t, s);

        QCOMPARE(int(s->getDataDetailType()), int(DDT_SWITCH));
        QCOMPARE(int(t->getDataDetailType()), int(DDT_TARGET));
        QCOMPARE(message.switchNames(), QStringList{"S"});
        QCOMPARE(message.targetsOf(s), QStringLiteral("T"));
        QCOMPARE(message.switchOf(t), s);
        QCOMPARE(t->getMswID(), 5);
        TMultiplexer const& coding = t->getMultiplexer();
        QCOMPARE(coding.getBytePos(), 2);
        QCOMPARE(coding.getBitPos(), 4);
        QCOMPARE(coding.getLen(), 6);
        QCOMPARE(coding.getLsb(), 0.5);
        QCOMPARE(coding.getOffset(), -3.0);
    }

    void switchIdAndCodingReachTheTargets()
    {
        TTestMessage message;
        TDataDetail* s = message.add("S", 1);
        TDataDetail* a = message.add("A");
        TDataDetail* b = message.add("B");
        // Its role comes from add alone, so no table lists it and the id and coding changes below
        // leave it alone.
        TDataDetail* loose = message.add("L", 1, DDT_TARGET); // not registered
        message.setDataDetailTypeToMultiplexer_target(a, s);
        message.setDataDetailTypeToMultiplexer_target(b, s);

        // The id goes to the switch and to its registered targets.
        message.setMswID(7, s);
        QCOMPARE(s->getMswID(), 7);
        QCOMPARE(a->getMswID(), 7);
        QCOMPARE(b->getMswID(), 7);
        QCOMPARE(loose->getMswID(), 1);

        s->setLsb(4.0);
        // An id set on the switch itself reaches the targets only with the refresh below, along
        // with the coding.
        s->setMswID(9);
        message.freshMultiplexerForAllTarget(s);
        QCOMPARE(a->getMultiplexer().getLsb(), 4.0);
        QCOMPARE(b->getMultiplexer().getLsb(), 4.0);
        QCOMPARE(a->getMswID(), 9);
        QCOMPARE(loose->getMultiplexer().getLsb(), 1.0);

        // Making a switch a switch again only refreshes its targets.
        s->setOffset(2.0);
        message.setDataDetailTypeToMultiplexer_switch(s);
        QCOMPARE(a->getMultiplexer().getOffset(), 2.0);
        // The existing targets stay registered.
        QCOMPARE(message.targetsOf(s), QStringLiteral("A,B"));
    }

    void normalSwitchDropsItsTargets()
    {
        TTestMessage message;
        TDataDetail* s = message.add("S", 1);
        TDataDetail* a = message.add("A");
        TDataDetail* b = message.add("B");
        message.setDataDetailTypeToMultiplexer_target(a, s);
        message.setDataDetailTypeToMultiplexer_target(b, s);

        // A target made normal leaves its switch's list, and the switch keeps its role.
        message.setDataDetailTypeToMultiplexer_normal(a);
        QCOMPARE(int(a->getDataDetailType()), int(DDT_NORMAL));
        QCOMPARE(int(s->getDataDetailType()), int(DDT_SWITCH));
        QCOMPARE(message.targetsOf(s), QStringLiteral("B"));
        QVERIFY(!message.switchOf(a));

        // A switch made normal takes its remaining targets down to normal with it and leaves the
        // switch list.
        message.setDataDetailTypeToMultiplexer_normal(s);
        QCOMPARE(int(s->getDataDetailType()), int(DDT_NORMAL));
        QCOMPARE(int(b->getDataDetailType()), int(DDT_NORMAL));
        QVERIFY(message.switchNames().isEmpty());
        QVERIFY(!message.switchOf(b));
    }

    void removeIsMakingNormal()
    {
        TTestMessage message;
        TDataDetail* s = message.add("S", 1);
        TDataDetail* t = message.add("T");
        message.setDataDetailTypeToMultiplexer_target(t, s);
        // Removing a switch does what making it normal does: its target and itself become normal.
        message.remove(s);
        QCOMPARE(int(t->getDataDetailType()), int(DDT_NORMAL));
        QCOMPARE(int(s->getDataDetailType()), int(DDT_NORMAL));
        QVERIFY(message.switchNames().isEmpty());
    }

    void rolesChangeBetweenSwitches()
    {
        TTestMessage message;
        TDataDetail* s1 = message.add("S1", 1);
        TDataDetail* s2 = message.add("S2", 2);
        TDataDetail* t = message.add("T");
        TDataDetail* u = message.add("U");
        message.setDataDetailTypeToMultiplexer_target(t, s1);
        message.setDataDetailTypeToMultiplexer_target(u, s1);

        // A target moved to another switch leaves the first one.
        message.setDataDetailTypeToMultiplexer_target(t, s2);
        QCOMPARE(message.targetsOf(s1), QStringLiteral("U"));
        QCOMPARE(message.targetsOf(s2), QStringLiteral("T"));
        // The moved target takes its new switch's id.
        QCOMPARE(t->getMswID(), 2);

        // A switch made a target drops its own targets first.
        message.setDataDetailTypeToMultiplexer_target(s1, s2);
        QCOMPARE(int(u->getDataDetailType()), int(DDT_NORMAL));
        QCOMPARE(message.targetsOf(s1), QStringLiteral("-"));
        QCOMPARE(message.targetsOf(s2), QStringLiteral("S1,T"));

        // A target made a switch leaves its switch and starts with no targets.
        message.setDataDetailTypeToMultiplexer_switch(t);
        QCOMPARE(int(t->getDataDetailType()), int(DDT_SWITCH));
        QCOMPARE(message.targetsOf(s2), QStringLiteral("S1"));
        QCOMPARE(message.targetsOf(t), QString());
        QCOMPARE(message.switchNames(), (QStringList{"S2", "T"}));
    }

    void removingUnknownRelationsDoesNothing()
    {
        TTestMessage message;
        // Roles are set by add alone, so neither signal is in the tables.
        TDataDetail* loneSwitch = message.add("S", 1, DDT_SWITCH);
        TDataDetail* loneTarget = message.add("T", 1, DDT_TARGET);
        message.removeMultiplexer_switch(loneSwitch);
        message.removeMultiplexer_target(loneTarget);
        QCOMPARE(int(loneSwitch->getDataDetailType()), int(DDT_SWITCH));
        QCOMPARE(int(loneTarget->getDataDetailType()), int(DDT_TARGET));
        // Refreshing an unregistered switch does not add it to the table.
        message.freshMultiplexerForAllTarget(loneSwitch);
        QCOMPARE(message.targetsOf(loneSwitch), QStringLiteral("-"));
    }

    void syncRebuildsTheTables()
    {
        TTestMessage message;
        // Sync pairs signals by MswID, not by order: A comes before its switch.
        TDataDetail* a = message.add("A", 3, DDT_TARGET); // before its switch
        TDataDetail* s = message.add("S", 3, DDT_SWITCH);
        // No switch has id 8, so sync makes O normal.
        TDataDetail* orphan = message.add("O", 8, DDT_TARGET);
        // A normal signal that shares the switch's id is not attached.
        TDataDetail* normal = message.add("N", 3, DDT_NORMAL);
        // A switch with no target still becomes a key, with an empty list.
        TDataDetail* lonely = message.add("L", 4, DDT_SWITCH);
        s->setLsb(0.25);
        s->setBytePos(5);

        message.syncMultiplexerRelationship();
        QCOMPARE(message.targetsOf(s), QStringLiteral("A"));
        QCOMPARE(message.switchOf(a), s);
        // Sync also gives targets their switch's coding.
        QCOMPARE(a->getMultiplexer().getLsb(), 0.25);
        QCOMPARE(a->getMultiplexer().getBytePos(), 5);
        QCOMPARE(int(orphan->getDataDetailType()), int(DDT_NORMAL));
        QCOMPARE(int(normal->getDataDetailType()), int(DDT_NORMAL));
        QVERIFY(!message.switchOf(normal));

        // A switch without targets is listed and can be made normal again.
        QCOMPARE(message.switchNames(), (QStringList{"L", "S"}));
        QCOMPARE(message.targetsOf(lonely), QString());
        message.setDataDetailTypeToMultiplexer_normal(lonely);
        QCOMPARE(int(lonely->getDataDetailType()), int(DDT_NORMAL));
        QCOMPARE(message.switchNames(), QStringList{"S"});

        // A second sync gives the same tables.
        message.syncMultiplexerRelationship();
        QCOMPARE(message.switchNames(), QStringList{"S"});
        QCOMPARE(message.targetsOf(s), QStringLiteral("A"));
    }

    void syncGivesTargetsToTheLaterOfTwoSwitches()
    {
        TTestMessage message;
        TDataDetail* first = message.add("S1", 6, DDT_SWITCH);
        TDataDetail* t = message.add("T", 6, DDT_TARGET);
        TDataDetail* second = message.add("S2", 6, DDT_SWITCH);
        // With two switches on id 6 the target goes to the later one in signal order; the earlier
        // one is still listed, with no targets.
        message.syncMultiplexerRelationship();
        QCOMPARE(message.targetsOf(second), QStringLiteral("T"));
        QCOMPARE(message.targetsOf(first), QString());
        QCOMPARE(message.switchOf(t), second);
        QCOMPARE(message.switchNames(), (QStringList{"S1", "S2"}));
    }

    void syncAfterCopyingTheSignals()
    {
        TTestMessage message;
        TDataDetail* s = message.add("S", 2, DDT_SWITCH);
        message.add("T", 2, DDT_TARGET);
        message.setByteCount(12);
        message.syncMultiplexerRelationship();

        // The copy constructor copies the base's byte count but not its tables, and TTestMessage
        // adds no signals, so the copy starts empty.
        TTestMessage copy(message);
        QCOMPARE(copy.getByteCount(), 12);
        QVERIFY(copy.switchNames().isEmpty());
        // A new switch with the same name, id and role as s, plus a matching target, lets sync
        // rebuild the pair in the copy.
        TDataDetail* cs = copy.add(s->getName(), s->getMswID(), s->getDataDetailType());
        copy.add("T", 2, DDT_TARGET);
        copy.syncMultiplexerRelationship();
        QCOMPARE(copy.targetsOf(cs), QStringLiteral("T"));

        TTestMessage other;
        other.setByteCount(3);
        copy = other;
        QCOMPARE(copy.getByteCount(), 3);
        QCOMPARE(copy.switchNames(), QStringList{"S"}); // assignment keeps the tables

        // clear empties the tables and, through TTestMessage, the signals.
        message.clear();
        QVERIFY(message.switchNames().isEmpty());
        QCOMPARE(message.count(), 0);
    }

    // ---- message interface ----

    void groupBasics()
    {
        TTestMessage message;
        message.setID(0x18FEF100u);
        // The 32-bit id comes back widened to 64 bits.
        QCOMPARE(message.getIdentifier(), 0x18FEF100ULL);
        QVERIFY(message.isIDMatched(0x18FEF100u));
        QVERIFY(!message.isIDMatched(0x18FEF101u));
        // getTextOfFormatted2 gives lowercase hex with a 0x prefix.
        QCOMPARE(message.getTextOfFormatted2(), QStringLiteral("0x18fef100"));
        // Default byte count of a multiplexed message.
        QCOMPARE(message.getByteCount(), 8);
        // value is null on an empty message and for a negative index.
        QVERIFY(!message.value(0));
        QVERIFY(!message.value(-1));
    }

    void computedByteCount()
    {
        TTestMessage message;
        // The base count is the highest byte any signal uses plus one, and 1 with no signals.
        QCOMPARE(message.IDetailGroup::getByteCount(), 1);
        TDataDetail* lsb = message.add("lsb");
        *lsb = makeDetail(EBO_LSB, BS_UINT, 2, 4, 12); // bytes 2..3
        // Byte 3 is the last one used, so 3 + 1 = 4.
        QCOMPARE(message.IDetailGroup::getByteCount(), 4);
        TDataDetail* msb = message.add("msb");
        *msb = makeDetail(EBO_MSB, BS_UINT, 5, 0, 16); // bytes 4..5
        // Byte 5 is now the last one used, giving 6.
        QCOMPARE(message.IDetailGroup::getByteCount(), 6);
        // The base setter ignores the count; the multiplexed message keeps it.
        message.IDetailGroup::setByteCount(40);
        QCOMPARE(message.getByteCount(), 8);
    }

    void groupXml()
    {
        TTestMessage message;
        message.setByteCount(24);
        TXmlWriter writer(QStringLiteral("root"));
        message.save(writer);
        QString text;
        writer.save(text);
        // The element name and its byte_count attribute, with the base part nested inside.
        QVERIFY2(text.contains(QStringLiteral("<i_detail_group_mulitplexer byte_count=\"24\">")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("<i_detail_group/>")), qPrintable(text));

        TTestMessage loaded;
        loaded.setByteCount(2);
        TXmlLoader loader(text);
        loaded.load(loader);
        // Load replaces the 2 set before with the saved 24.
        QCOMPARE(loaded.getByteCount(), 24);

        TXmlLoader withoutCount(QStringLiteral("<root><i_detail_group_mulitplexer/></root>"));
        loaded.load(withoutCount);
        // An element without byte_count resets the count to the default 8, not to the previous 24.
        QCOMPARE(loaded.getByteCount(), 8);

        loaded.setByteCount(5);
        TXmlLoader without(QStringLiteral("<root/>"));
        loaded.load(without);
        // With no element, the 5 set before stays.
        QCOMPARE(loaded.getByteCount(), 5);
    }
};

// QTEST_MAIN creates the QApplication that the editor tests need for their widgets.
QTEST_MAIN(TestMultiplexer)
#include "tst_multiplexer.moc"
