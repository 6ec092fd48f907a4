/*
 * Tests the oscilloscope data model: RMntdata curves that keep a fixed number of samples as a
 * ring, and TOscData, which steps all its curves together along a time axis and tells observers.
 * It also tests the ROscilloOption settings and the XML save and load of each. A value given to a
 * curve through update or setMntVal lands in a step only when forward advances. TOscData::forward
 * does this for every curve once start has been called, and stop rebases marks onto the steps
 * kept. LogObserver records each notification in one list so tests can check order and counts, and
 * FixedClockData pins the clock taken at the first step so time texts come out exact.
 */
#include <gvxclass/oscdata.h>

#include <gvxclass/visibility.h>
#include <quillon/xmlio.h>

#include <QBuffer>
#include <QDataStream>
#include <QtTest>

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;

namespace {

// Writes every notification it gets, tagged with its own name, into one
// shared log.
class LogObserver : public TOscDataObserver
{
public:
    // The log is shared and not owned, so it must outlive the observer; several observers can
    // write to one list, told apart by their tag.
    LogObserver(QStringList* log, QString const& tag)
        : m_log(log)
        , m_tag(tag)
    {
    }
    void start() override { add("start"); }
    void stop() override { add("stop"); }
    void forward() override { add("forward"); }
    void append(RMntdata*) override { add("append"); }
    void update(RMntdata const*) override { add("update"); }
    void adjust() override { add("adjust"); }
    void option() override { add("option"); }
    void points() override { add("points"); }
    void freeze(bool on) override { add(on ? "freeze 1" : "freeze 0"); }
    void syncUnsavedProperty(ROscilloOption* option) const override
    {
        // Writes a fixed split factor into the option being saved. settingsDocumentRoundTrip finds
        // the same bytes after loading, which shows that saving asks the observers for this before
        // writing.
        option->splitFactor = QByteArray("\x01\xAB", 2);
        m_log->append(m_tag + QStringLiteral(":sync"));
    }

private:
    // Entries read tag, colon, event, such as "o:forward", which is what the tests count.
    void add(char const* what) { m_log->append(m_tag + QLatin1Char(':') + QLatin1String(what)); }
    QStringList* m_log;
    QString m_tag;
};

// A data model whose first step is bound to a fixed date-time.
class FixedClockData : public TOscData
{
public:
    using TOscData::TOscData;
    // TOscData asks for this at the first step after each start; stamp is public so that clockBase
    // can move it between starts.
    QDateTime datetimeOnCstart() const override { return stamp; }
    QDateTime stamp = QDateTime(QDate(2024, 5, 6), QTime(10, 20, 30, 400));
};

// The document text the writer makes of `save`.
template <class Save>
QString xmlOf(Save const& save)
{
    // The root element is named "doc"; the loaders below look up curve and option elements inside
    // it.
    NS_UTLib::TXmlWriter writer(QStringLiteral("doc"));
    save(writer);
    QString text;
    writer.save(text);
    return text;
}

void pushValues(RMntdata& curve, QList<double> const& values)
{
    // One update then one forward per value gives exactly one stored step per value, so the list
    // order is the step order.
    for (double v : values) {
        curve.update(v);
        curve.forward(nullptr);
    }
}

QList<double> storedValues(RMntdata const& curve)
{
    QList<double> values;
    // Index 0 is the oldest stored step, so the list runs oldest first, as ringIndexRule shows.
    for (int i = 0; i < curve.count(); ++i)
        values.append(curve.oneval(i).value);
    return values;
}

} // namespace

class TstOscData : public QObject
{
    Q_OBJECT

private slots:
    void ringIndexRule_data();
    void ringIndexRule();
    void sampleStreamForm();
    void firstValueMakesLaterStepsValid();
    void discardInvalidatesEverySlot();
    void runningRangeAfterClear();
    void indexesOutsideTheStoredSteps();
    void capacityAtLeastOne_data();
    void capacityAtLeastOne();
    void curveSettingsRoundTrip();
    void curveSettingsDefaults_data();
    void curveSettingsDefaults();
    void marksOfAWindow();
    void markListCountBoundedByItems_data();
    void markListCountBoundedByItems();
    void modelCapacity_data();
    void modelCapacity();
    void fullBuffer_data();
    void fullBuffer();
    void notRunningStoresNothing();
    void clockBase();
    void axisTexts();
    void appendAlignsWithTheTimeAxis();
    void appendRange_data();
    void appendRange();
    void stopRebasesMarks();
    void removals();
    void fullAndDataNeedCurves();
    void adjustAndSplit();
    void observersInRegistrationOrder();
    void optionLoadClamps_data();
    void optionLoadClamps();
    void optionRoundTrip();
    void settingsDocumentRoundTrip();
    void settingsDocumentByPosition();
    void settingsCapacityOutOfRange_data();
    void settingsCapacityOutOfRange();
};

void TstOscData::ringIndexRule_data()
{
    QTest::addColumn<int>("pushes");
    QTest::addColumn<QList<double>>("stored");
    // With capacity 4 the ring keeps the last four values: after 6 pushes it holds 3 to 6, and
    // after 13 pushes 10 to 13, while total still counts every push.
    QTest::newRow("two") << 2 << QList<double>{1, 2};
    QTest::newRow("exactly full") << 4 << QList<double>{1, 2, 3, 4};
    QTest::newRow("wrapped by 2") << 6 << QList<double>{3, 4, 5, 6};
    QTest::newRow("wrapped by 9") << 13 << QList<double>{10, 11, 12, 13};
}

void TstOscData::ringIndexRule()
{
    QFETCH(int, pushes);
    QFETCH(QList<double>, stored);
    RMntdata curve(4, QStringLiteral("c"));
    for (int v = 1; v <= pushes; ++v)
        pushValues(curve, {double(v)});
    QCOMPARE(curve.count(), stored.size());
    QCOMPARE(curve.total(), (long long)pushes);
    QCOMPARE(storedValues(curve), stored);
    // When total equals the capacity, logical index i maps to slot i.
    if (pushes == 4) {
        for (int i = 0; i < 4; ++i)
            QCOMPARE(loopSlot(curve.total(), 4, i), i);
    }
}

void TstOscData::sampleStreamForm()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Ten bytes: the eight bytes of the double, then one byte for each of the two flags.
        out << ROneVal(-1.5, true, false);
    }
    QCOMPARE(bytes.size(), 10);
    QCOMPARE(bytes.toHex(), QByteArray("bff80000000000000100"));
    bytes[9] = char(7); // any non-zero flag byte reads as true
    QDataStream in(bytes);
    ROneVal back;
    in >> back;
    QCOMPARE(back.value, -1.5);
    QVERIFY(back.newval);
    QVERIFY(back.valid);
}

void TstOscData::firstValueMakesLaterStepsValid()
{
    RMntdata curve(10, QStringLiteral("c"));
    // A value given at step 3 is stored there and carried into steps 4 and 5. Those stay valid
    // with 2.5 but are not new, while steps 0 to 2 are invalid and read 0.
    for (int step = 0; step < 6; ++step) {
        if (step == 3)
            curve.update(2.5);
        curve.forward(nullptr);
    }
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(curve.oneval(i).valid, i >= 3);
        QCOMPARE(curve.isNewVal(i), i == 3);
        QCOMPARE(curve.oneval(i).value, i >= 3 ? 2.5 : 0.0);
    }
}

void TstOscData::discardInvalidatesEverySlot()
{
    RMntdata curve(4, QStringLiteral("c"));
    pushValues(curve, {1, 2});
    // discard sets every slot, stored or not, to the given value and clears both flags; count
    // stays 2.
    curve.discard(5);
    QCOMPARE(curve.count(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(curve.oneval(i).value, 5.0);
        QVERIFY(!curve.oneval(i).valid && !curve.oneval(i).newval);
    }
    // Two forwards without a value fill the ring with the discarded 5, still invalid.
    curve.forward(nullptr);
    curve.forward(nullptr);
    // The two slots never stored before carried 5 as well.
    QCOMPARE(storedValues(curve), (QList<double>{5, 5, 5, 5}));
    QVERIFY(!curve.oneval(3).valid);
    // The ring is full, so this forward drops the oldest step, and the newest step, index 3, is
    // valid and new.
    curve.setMntVal(7);
    curve.forward(nullptr);
    QVERIFY(curve.oneval(3).valid && curve.oneval(3).newval);
}

void TstOscData::runningRangeAfterClear()
{
    RMntdata curve(4, QStringLiteral("c"));
    pushValues(curve, {3, 9});
    curve.marks.append(RMark(0, 0LL));
    // clear drops steps and marks and zeroes the running range. The next value sets both ends, so
    // a first value of -4 gives max -4, not 0.
    curve.clear();
    QCOMPARE(curve.runningMax, 0.0);
    QCOMPARE(curve.runningMin, 0.0);
    QCOMPARE(curve.count(), 0);
    QVERIFY(curve.marks.isEmpty());
    pushValues(curve, {-4});
    QCOMPARE(curve.runningMax, -4.0);
    QCOMPARE(curve.runningMin, -4.0);
}

void TstOscData::indexesOutsideTheStoredSteps()
{
    RMntdata curve(4, QStringLiteral("c"));
    pushValues(curve, {1, 2});
    // With two steps stored, indexes -1, 2, 3 and 2^30 are out of range. Reads give 0 and not new,
    // and setVal is ignored, so runningMax stays 2.
    for (int i : {-1, 2, 3, 1 << 30}) {
        QVERIFY(!curve.isNewVal(i));
        QCOMPARE(curve.oneval(i).value, 0.0);
        curve.setVal(i, 99);
    }
    QCOMPARE(curve.runningMax, 2.0);
    // In range, setVal replaces the value, flags it new and widens the running range.
    curve.setVal(1, 40);
    QCOMPARE(curve.oneval(1).value, 40.0);
    QVERIFY(curve.isNewVal(1));
    QCOMPARE(curve.runningMax, 40.0);

    // A model with a curve but no steps reads 0 for any axis index.
    TOscData empty(2, true);
    empty.append(QStringLiteral("a"), 0, 1);
    QCOMPARE(empty.getAxisTimestamp(-1), 0ULL);
    QCOMPARE(empty.getAxisTimestamp(0), 0ULL);
    QCOMPARE(empty.getAxisFlag(5), 0.0);
}

void TstOscData::capacityAtLeastOne_data()
{
    QTest::addColumn<int>("asked");
    // Capacities below one are raised to one, for curves, for resize, and for the model and its
    // curves.
    QTest::newRow("0") << 0;
    QTest::newRow("-5") << -5;
}

void TstOscData::capacityAtLeastOne()
{
    QFETCH(int, asked);
    RMntdata curve(asked, QStringLiteral("c"));
    QCOMPARE(curve.capacity(), 1);
    pushValues(curve, {1, 2, 3});
    QCOMPARE(storedValues(curve), QList<double>{3});
    curve.resize(asked);
    QCOMPARE(curve.capacity(), 1);

    TOscData data(asked, true);
    QCOMPARE(data.capacity(), 1);
    RMntdata* c = data.append(QStringLiteral("a"), 0, 1);
    data.setCapacity(asked);
    QCOMPARE(data.capacity(), 1);
    QCOMPARE(c->capacity(), 1);
    // With one slot only the last step survives: the step at 20 replaces the one at 10, carrying
    // the value 5.
    data.start();
    c->update(4);
    data.forward(10);
    c->update(5);
    data.forward(20);
    QCOMPARE(data.count(), 1);
    QCOMPARE(data.getAxisTimestamp(0), 20ULL);
    QCOMPARE(c->oneval(0).value, 5.0);
}

void TstOscData::curveSettingsRoundTrip()
{
    RMntdata curve(4, QStringLiteral("speed"));
    curve.max = 250.5;
    curve.min = -3;
    curve.thickness = 3;
    curve.decimals = 4;
    curve.visible = false;
    curve.vslAxisY = true;
    curve.vslDelta = false;
    curve.color = QColor(10, 20, 30, 128);
    curve.markLost = true;
    // setPackLostLimtter raises 3 to 5, while 70 is kept as given.
    curve.setPackLostLimtter(3);
    QCOMPARE(curve.lostLimit, 5);
    curve.setPackLostLimtter(70);
    // The colour is written as the integer rgba() value, alpha included.
    QString const text = xmlOf([&](NS_UTLib::TXmlWriter& w) { curve.saveOptionOnly(QStringLiteral("c"), w); });
    QVERIFY2(text.contains(QStringLiteral("color=\"%1\"").arg(QColor(10, 20, 30, 128).rgba())), qPrintable(text));

    // back starts with no name and loading restores "speed"; drawing and vslMark, never touched on
    // the saved curve, come back true.
    RMntdata back(4, QString());
    NS_UTLib::TXmlLoader loader(text);
    back.initOptionOnly(QStringLiteral("c"), loader);
    QCOMPARE(back.name, QStringLiteral("speed"));
    QCOMPARE(back.max, 250.5);
    QCOMPARE(back.min, -3.0);
    QCOMPARE(back.thickness, 3);
    QCOMPARE(back.decimals, 4);
    QVERIFY(!back.visible && back.drawing && back.vslAxisY && back.vslMark && !back.vslDelta && back.markLost);
    QCOMPARE(back.lostLimit, 70);
    // The stored alpha is dropped: colours read back opaque.
    QCOMPARE(back.color, QColor(10, 20, 30));
    QCOMPARE(back.color.alpha(), 255);

    // A missing element changes nothing.
    NS_UTLib::TXmlLoader other(text);
    back.initOptionOnly(QStringLiteral("absent"), other);
    QCOMPARE(back.max, 250.5);
}

void TstOscData::curveSettingsDefaults_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("lostLimit");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("markLost");
    // Loading an element whose attributes are missing resets the curve instead of keeping its
    // values: lostLimit becomes 50, and visible and markLost go off. A limit of 2 is raised to 5,
    // as setPackLostLimtter does, and visible="-1" reads as true.
    QTest::newRow("all missing") << QString() << 0.0 << 50 << false << false;
    QTest::newRow("limit 2") << QStringLiteral("marklost_limitter=\"2\"") << 0.0 << 5 << false << false;
    QTest::newRow("flags") << QStringLiteral("max=\"7\" visible=\"-1\" marklost_actv=\"-1\"") << 7.0 << 50 << true
                           << false;
}

void TstOscData::curveSettingsDefaults()
{
    QFETCH(QString, attributes);
    QFETCH(double, max);
    QFETCH(int, lostLimit);
    QFETCH(bool, visible);
    QFETCH(bool, markLost);
    RMntdata curve(4, QStringLiteral("kept"));
    NS_UTLib::TXmlLoader loader(QStringLiteral("<doc><c %1/></doc>").arg(attributes));
    // Every field is read whether present or not, so the values the curve was built with do not
    // survive the load.
    curve.initOptionOnly(QStringLiteral("c"), loader);
    // Missing "max" reads as 0, not as a new curve's 100.
    QCOMPARE(curve.max, max);
    QCOMPARE(curve.min, 0.0);
    QCOMPARE(curve.thickness, 0);
    QCOMPARE(curve.decimals, 2);
    QCOMPARE(curve.name, QString());
    QCOMPARE(curve.lostLimit, lostLimit);
    QCOMPARE(curve.visible, visible);
    QCOMPARE(curve.markLost, markLost);
    QVERIFY(curve.drawing && curve.vslMark && curve.vslDelta);
}

void TstOscData::marksOfAWindow()
{
    RMntdata curve(100, QStringLiteral("c"));
    RMark inside(15, 15LL);
    inside.comment = QStringLiteral("peak");
    inside.vslCmmt = true;
    inside.vslY = false;
    inside.drwColor = 3;
    inside.color = QColor(1, 2, 3);
    // Marks sit at positions 5, 15, 25 and 19; the deltas span 12 to 22 and 11 to 13.
    curve.marks << RMark(5, 5LL) << inside << RMark(25, 25LL) << RMark(19, 19LL);
    curve.deltas << RDelta(12, 12, 22, 22) << RDelta(11, 11, 13, 13);
    // Saving with 10 and 10 keeps only what lies in steps 10 to 19 and shifts it down by 10. Marks
    // 15 and 19 become 5 and 9 in list order, while 5 and 25 are dropped. Of the deltas only 11 to
    // 13 survives, as 1 to 3.
    QString const text =
        xmlOf([&](NS_UTLib::TXmlWriter& w) { curve.saveOptionAndMarkDetalOnly(QStringLiteral("c"), w, 10, 10); });

    RMntdata back(100, QString());
    back.marks << RMark(1, 1LL); // replaced by the loaded list
    NS_UTLib::TXmlLoader loader(text);
    back.initOptionAndMarkDetalOnly(QStringLiteral("c"), loader);
    QCOMPARE(back.marks.size(), 2);
    QCOMPARE(back.marks.at(0).index, 5);
    QCOMPARE(back.marks.at(0).position, 5LL);
    QCOMPARE(back.marks.at(0).comment, QStringLiteral("peak"));
    QVERIFY(back.marks.at(0).vslCmmt && back.marks.at(0).vslX && !back.marks.at(0).vslY);
    QCOMPARE(back.marks.at(0).drwColor, 3);
    QCOMPARE(back.marks.at(0).getColor(Qt::red), QColor(1, 2, 3));
    QCOMPARE(back.marks.at(1).index, 9);
    QCOMPARE(back.deltas.size(), 1);
    QCOMPARE(back.deltas.at(0).indexA, 1);
    QCOMPARE(back.deltas.at(0).indexB, 3);
    QCOMPARE(back.deltas.at(0).positionB, 3LL);
}

void TstOscData::markListCountBoundedByItems_data()
{
    QTest::addColumn<QString>("count");
    // The count attribute must parse as an int and is capped by the entries present: 2^31-1 reads
    // both marks, 1 reads one, and -4 reads none. There is a single delta entry, so there is never
    // more than one delta.
    QTest::addColumn<int>("marks");
    // Not an int: no entries.
    QTest::newRow("2^31") << QStringLiteral("2147483648") << 0;
    QTest::newRow("2^31-1") << QStringLiteral("2147483647") << 2;
    QTest::newRow("one of two") << QStringLiteral("1") << 1;
    QTest::newRow("negative") << QStringLiteral("-4") << 0;
}

void TstOscData::markListCountBoundedByItems()
{
    QFETCH(QString, count);
    QFETCH(int, marks);
    RMntdata curve(4, QString());
    NS_UTLib::TXmlLoader loader(QStringLiteral("<doc><c><mark count=\"%1\"><xsi_0 index=\"3\"/><xsi_1 index=\"4\"/>"
                                               "</mark><delta count=\"%1\"><xsi_0 index_a=\"1\" index_b=\"2\"/>"
                                               "</delta></c></doc>")
                                    .arg(count));
    curve.initOptionAndMarkDetalOnly(QStringLiteral("c"), loader);
    QCOMPARE(curve.marks.size(), marks);
    QCOMPARE(curve.deltas.size(), std::min(marks, 1));
    if (marks == 2)
        QCOMPARE(curve.marks.at(1).index, 4);
}

void TstOscData::modelCapacity_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("capacity");
    // A non-exact model raises the asked capacity to at least 65530, so 1000 becomes 65530 and
    // 70000 stays; an exact model keeps 2. A new curve takes the model's capacity.
    QTest::newRow("1000") << 1000 << false << 65530;
    QTest::newRow("70000") << 70000 << false << 70000;
    QTest::newRow("2 exact") << 2 << true << 2;
}

void TstOscData::modelCapacity()
{
    QFETCH(int, asked);
    QFETCH(bool, exact);
    QFETCH(int, capacity);
    TOscData data(asked, exact);
    QCOMPARE(data.capacity(), capacity);
    QCOMPARE(data.count(), 0);
    QVERIFY(!data.shouldActAsWorking());
    QCOMPARE(data.append(QStringLiteral("a"), 0, 1)->capacity(), capacity);
}

void TstOscData::fullBuffer_data()
{
    QTest::addColumn<int>("bfm");
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<double>>("stored");
    // Capacity 3 and four steps. Line mode (0) stops at three steps, so the fourth is neither
    // stored nor notified. Loop mode (1), and 3 likewise, drops the oldest step, keeping 2 to 4
    // after four forward notifications, and the buffer reports full either way.
    QTest::newRow("line") << 0 << 3 << QList<double>{1, 2, 3};
    QTest::newRow("loop") << 1 << 4 << QList<double>{2, 3, 4};
    QTest::newRow("3 acts as loop") << 3 << 4 << QList<double>{2, 3, 4};
}

void TstOscData::fullBuffer()
{
    QFETCH(int, bfm);
    QFETCH(int, total);
    QFETCH(QList<double>, stored);
    TOscData data(3, true);
    data.option()->bfm = bfm;
    RMntdata* curve = data.append(QStringLiteral("a"), 0, 10);
    data.start();
    QStringList log;
    LogObserver observer(&log, QStringLiteral("o"));
    data.appendObserver(&observer);
    for (int v = 1; v <= 4; ++v) {
        curve->update(v);
        data.forward(quint64(v) * 1000);
    }
    QCOMPARE(data.count(), 3);
    QCOMPARE(data.total(), (long long)total);
    QCOMPARE(storedValues(*curve), stored);
    // The first axis timestamp belongs to the oldest kept step: 1000 in line mode and 2000 in loop
    // mode.
    QCOMPARE(data.getAxisTimestamp(0), quint64(stored.first()) * 1000);
    QCOMPARE(log.count(QStringLiteral("o:forward")), total);
    QVERIFY(data.isFull());
}

void TstOscData::notRunningStoresNothing()
{
    // Before start, forward stores no step and sends no notification, and silentForward reports
    // false.
    TOscData data(2, true);
    RMntdata* curve = data.append(QStringLiteral("a"), 0, 1);
    QStringList log;
    LogObserver observer(&log, QStringLiteral("o"));
    data.appendObserver(&observer);
    curve->update(1);
    QVERIFY(!data.silentForward(5));
    data.forward(5);
    QCOMPARE(data.count(), 0);
    QCOMPARE(curve->count(), 0);
    QVERIFY(log.isEmpty());
}

void TstOscData::clockBase()
{
    FixedClockData data(10, true);
    data.append(QStringLiteral("a"), 0, 1);
    data.start();
    // The first step after start fixes the base: offset is its timestamp, and rtc is the stamp's
    // time of day in microseconds, so 10:20:30.400 gives 37,230,400,000. Moving the stamp before
    // the second step changes nothing.
    data.forward(5000000);
    data.stamp = data.stamp.addSecs(3600);
    data.forward(6000000);
    NS_UTLib::TRTCVal const& rtc = data.getRTCVal();
    QCOMPARE(rtc.offset, 5000000ULL);
    QCOMPARE(rtc.rtc, ((10ULL * 3600 + 20 * 60 + 30) * 1000 + 400) * 1000);
    // A second start re-sets the base at its first step.
    data.start();
    // The new base uses the moved stamp, one hour later, and this step's timestamp as offset.
    data.forward(9000000);
    QCOMPARE(data.getRTCVal().offset, 9000000ULL);
    QCOMPARE(data.getRTCVal().rtc, ((11ULL * 3600 + 20 * 60 + 30) * 1000 + 400) * 1000);
}

void TstOscData::axisTexts()
{
    FixedClockData data(10, true);
    data.append(QStringLiteral("a"), 0, 1);
    data.start();
    // Timestamps are in microseconds, so the two steps are at 2.0 and 3.5 seconds.
    data.forward(2000000);
    data.forward(3500000);
    // Mode 0 shows the step's own time in seconds, 3.500, with no hint.
    data.option()->axisDisplayX = 0;
    QCOMPARE(data.getAxisDisplayX(1), QStringLiteral("3.500"));
    QCOMPARE(data.getRTCValHint(), QString());
    QCOMPARE(data.getAxisFlag(1), 3.5);
    data.option()->axisDisplayX = 1;
    // Mode 1 counts from the first step: 3.5 minus 2.0 gives 1.500.
    QCOMPARE(data.getAxisDisplayX(1), QStringLiteral("1.500"));
    QCOMPARE(data.getRTCValHint(), QStringLiteral("base ts timestamp 2.000 sec"));
    data.option()->axisDisplayX = 2;
    // Mode 2 adds that 1.5 seconds to the stamp's 10:20:30.400, written with a dash before the
    // milliseconds.
    QCOMPARE(data.getAxisDisplayX(1), QStringLiteral("10:20:31-900"));
    QVERIFY(data.getRTCValHint().startsWith(QStringLiteral("date: 2024/05/06")));
}

void TstOscData::appendAlignsWithTheTimeAxis()
{
    TOscData data(65530, false);
    RMntdata* first = data.append(QStringLiteral("a"), 0, 1);
    data.start();
    for (int i = 0; i < 100; ++i)
        data.forward(quint64(i));
    RMntdata* late = data.append(QStringLiteral("b"), 0, 1);
    // A curve added after 100 steps is padded with 100 invalid steps, so its index i stays aligned
    // with the model's step i and the next step lands at index 100 in both curves.
    QCOMPARE(late->count(), 100);
    QCOMPARE(late->total(), 100LL);
    for (int i = 0; i < 100; ++i)
        QVERIFY(!late->oneval(i).valid);
    late->update(8);
    first->update(9);
    data.forward(100);
    QCOMPARE(late->oneval(100).value, 8.0);
    QCOMPARE(first->oneval(100).value, 9.0);
    QVERIFY(late->oneval(100).valid);
}

void TstOscData::appendRange_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("top");
    QTest::newRow("ordered") << -2.0 << 8.0 << 8.0;
    // When max is not above min, max becomes min plus 0.01: equal 5 and 5 give 5.01, and reversed
    // 7 and 2 give 7.01 with min kept at 7.
    QTest::newRow("equal") << 5.0 << 5.0 << 5.01;
    QTest::newRow("reversed") << 7.0 << 2.0 << 7.01;
}

void TstOscData::appendRange()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, top);
    TOscData data(2, true);
    RMntdata* curve = data.append(QStringLiteral("a"), min, max);
    QCOMPARE(curve->min, min);
    QCOMPARE(curve->max, top);
}

void TstOscData::stopRebasesMarks()
{
    TOscData data(65530, false);
    RMntdata* curve = data.append(QStringLiteral("a"), 0, 1);
    data.start();
    for (int i = 0; i < 70000; ++i)
        data.forward(quint64(i));
    // 70000 steps in 65530 slots keep positions 4470 to 69999, and stop turns a kept position into
    // an index by subtracting 4470. So 5000 becomes 530 and 69999 becomes 65529, while positions
    // 4000 and 70000 lie outside and go. The delta 5000 to 6000 becomes 530 to 1530, while the one
    // starting at 4469 goes.
    curve->marks << RMark(0, 4000LL) << RMark(0, 5000LL) << RMark(3, curve) << RMark(0, 69999LL) << RMark(0, 70000LL);
    curve->deltas << RDelta(0, 5000, 0, 6000) << RDelta(0, 4469, 0, 6000) << RDelta(1, 2, curve);
    data.stop();
    QCOMPARE(curve->marks.size(), 2);
    QCOMPARE(curve->marks.at(0).index, 530);
    QCOMPARE(curve->marks.at(1).index, 65529);
    QCOMPARE(curve->deltas.size(), 1);
    QCOMPARE(curve->deltas.at(0).indexA, 530);
    QCOMPARE(curve->deltas.at(0).indexB, 1530);
}

void TstOscData::removals()
{
    TOscData data(10, true);
    QStringList log;
    LogObserver observer(&log, QStringLiteral("o"));
    data.appendObserver(&observer);
    RMntdata* a = data.append(QStringLiteral("a"), 0, 1);
    RMntdata* b = data.append(QStringLiteral("b"), 0, 1);
    data.start();
    data.forward(1);
    data.forward(2);
    // Removing a curve keeps the steps, and taking the last curve also resets count and total to
    // 0; the two removals bring two adjust notifications in all.
    data.remove(a);
    QCOMPARE(data.count(), 2);
    QCOMPARE(data.getCurveCount(), 1);
    data.takelast();
    QCOMPARE(data.count(), 0);
    QCOMPARE(data.total(), 0LL);
    QCOMPARE(log.count(QStringLiteral("o:adjust")), 2);
    data.takelast(); // nothing left: no notification
    QCOMPARE(log.count(QStringLiteral("o:adjust")), 2);
    Q_UNUSED(b);

    data.append(QStringLiteral("c"), 0, 1);
    data.append(QStringLiteral("d"), 0, 1);
    data.forward(3);
    // clearAll drops curves and steps together.
    data.clearAll();
    QCOMPARE(data.getCurveCount(), 0);
    QCOMPARE(data.count(), 0);
}

void TstOscData::fullAndDataNeedCurves()
{
    // Steps are counted without curves, but a model is full or has data only once it holds a
    // curve; with capacity 1, one step fills it.
    TOscData data(1, true);
    data.start();
    data.forward(1);
    QCOMPARE(data.count(), 1);
    QVERIFY(!data.isFull());
    QVERIFY(!data.hasData());
    data.append(QStringLiteral("a"), 0, 1);
    data.forward(2);
    QVERIFY(data.isFull());
    QVERIFY(data.hasData());
}

void TstOscData::adjustAndSplit()
{
    TOscData data(10, true);
    RMntdata* same = data.append(QStringLiteral("a"), 0, 1);
    RMntdata* none = data.append(QStringLiteral("b"), 0, 1);
    data.start();
    same->update(3);
    data.forward(1);
    data.forward(2);
    // adjustMaxminByValAll fits each range to the stored values. A flat 3 becomes 3 to 3.01, and a
    // curve with no valid values gets 0 to 0.01.
    data.adjustMaxminByValAll();
    QCOMPARE(same->min, 3.0);
    QCOMPARE(same->max, 3.01);
    QCOMPARE(none->min, 0.0);
    QCOMPARE(none->max, 0.01);

    same->min = 0;
    same->max = 10;
    none->min = 0;
    none->max = 10;
    RMntdata* hidden = data.append(QStringLiteral("c"), 0, 10);
    hidden->drawing = false;
    RMntdata* own = data.append(QStringLiteral("d"), 0, 10);
    own->vslAxisY = true;
    // With divDrwing set, the two drawn curves on the shared axis, each 0 to 10, are spread apart:
    // the first is widened down to -12 and the second up to 22. A curve not drawn keeps its range,
    // and one on its own Y axis ends at 0 to 0.01, like the empty curve above.
    data.option()->divDrwing = true;
    data.splitCurveDrawing();
    QCOMPARE(same->min, -12.0);
    QCOMPARE(same->max, 10.0);
    QCOMPARE(none->min, 0.0);
    QCOMPARE(none->max, 22.0);
    QCOMPARE(hidden->max, 10.0);
    QCOMPARE(own->min, 0.0);
    QCOMPARE(own->max, 0.01);
}

void TstOscData::observersInRegistrationOrder()
{
    TOscData data(4, true);
    QStringList log;
    QList<LogObserver*> observers;
    // The tags are not in sorted order, so the log shows that notifications follow registration
    // order.
    for (char const* tag : {"z", "a", "m"}) {
        observers.append(new LogObserver(&log, QString::fromLatin1(tag)));
        data.appendObserver(observers.last());
    }
    // Adding an observer twice keeps one entry, so it still logs once per notification.
    data.appendObserver(observers.first()); // kept once
    // start sends points, then freeze 0, then start, each to every observer in turn.
    data.start();
    QCOMPARE(log, (QStringList{"z:points", "a:points", "m:points", "z:freeze 0", "a:freeze 0", "m:freeze 0", "z:start",
                               "a:start", "m:start"}));
    log.clear();
    // A removed observer gets no further notifications.
    data.removeObserver(observers.at(1));
    RMntdata* curve = data.append(QStringLiteral("x"), 0, 1);
    data.update(curve);
    data.setFrzDisplay(true);
    // stop lifts a frozen display, sending freeze 0 before stop.
    data.stop();
    QCOMPARE(log, (QStringList{"z:append", "m:append", "z:update", "m:update", "z:freeze 1", "m:freeze 1", "z:freeze 0",
                               "m:freeze 0", "z:stop", "m:stop"}));
    QVERIFY(!data.isFrzDisplay());
    qDeleteAll(observers);
}

void TstOscData::optionLoadClamps_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("jump");
    QTest::addColumn<int>("axis");
    QTest::addColumn<double>("forward");
    QTest::addColumn<int>("bfm");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<bool>("marks");
    QTest::addColumn<int>("style");
    // Out-of-range values are pulled into range. Cursor opacity 5 becomes 20, width 0 becomes 1,
    // jump rating 12 becomes 9, axis mode 7 becomes 2 and forward 1.5 becomes 1.0, while bfm 3 is
    // kept.
    QTest::newRow("low and high") << QStringLiteral("cursor_opacity=\"5\" cursor_width=\"0\" jmp_rating=\"12\" "
                                                    "axis_display_x=\"7\" forward=\"1.5\" bfm=\"3\"")
                                  << 20 << 1 << 9 << 2 << 1.0 << 3 << true << true << 5;
    // forward -0.2 rises to 0.0 and cursor style 9 falls to 5; -1 reads as false for skip_alwary
    // and as true for vsl_mark.
    QTest::newRow("negatives") << QStringLiteral(
                                      "forward=\"-0.2\" skip_alwary=\"-1\" vsl_mark=\"-1\" cursor_style=\"9\"")
                               << 100 << 2 << 2 << 0 << 0.0 << 1 << false << true << 5;
    // Missing attributes give 0.7 for forward and 5 for the cursor style, not the 0.3 and 2 a new
    // option starts with.
    QTest::newRow("missing") << QString() << 100 << 2 << 2 << 0 << 0.7 << 1 << true << true << 5;
    // Zero turns both flags off and raises the cursor style to 1.
    QTest::newRow("zeroes") << QStringLiteral("vsl_mark=\"0\" skip_alwary=\"0\" cursor_style=\"0\"") << 100 << 2 << 2
                            << 0 << 0.7 << 1 << false << false << 1;
}

void TstOscData::optionLoadClamps()
{
    QFETCH(QString, attributes);
    ROscilloOption option;
    NS_UTLib::TXmlLoader loader(QStringLiteral("<doc><oscillo_option %1/></doc>").arg(attributes));
    option.load(loader);
    QTEST(option.cursorOpacity, "opacity");
    QTEST(option.cursorWidth, "width");
    QTEST(option.jmpRating, "jump");
    QTEST(option.axisDisplayX, "axis");
    QTEST(option.forward, "forward");
    QTEST(option.bfm, "bfm");
    QTEST(option.skipAlways, "skip");
    QTEST(option.vslMark, "marks");
    QTEST(option.cursorStyle, "style");
    // No row loads bfm 0, so none is a line buffer; optionRoundTrip shows that bfm 0 is.
    QCOMPARE(option.isLineBuffer(), false);
}

void TstOscData::optionRoundTrip()
{
    ROscilloOption option;
    QCOMPARE(option.forward, 0.3);
    QCOMPARE(option.cursorStyle, 2);
    // A new option has seven navigator columns, the first 150 wide and the last 60.
    QCOMPARE(option.naviProperty->columnCount(), 7);
    QCOMPARE(option.naviProperty->getWidth(0), 150);
    QCOMPARE(option.naviProperty->getWidth(6), 60);
    option.trigHint = QStringLiteral("On CANdata Arrive(sec)");
    option.vslCursorHor = true;
    option.divDrwing = true;
    option.csvTsDecimal = 5;
    option.forward = 0.45;
    option.ratingM2daxis = 70;
    option.bfm = 0;
    option.naviProperty->setVisible(3, false);
    option.naviProperty->setWidth(2, 5000);
    // The split factor is written as upper-case hex in the property attribute.
    option.splitFactor = QByteArray("\x00\xFF\x10", 3);
    QString const text = xmlOf([&](NS_UTLib::TXmlWriter& w) { option.save(w); });
    QVERIFY2(text.contains(QStringLiteral("property=\"00FF10\"")), qPrintable(text));

    ROscilloOption back;
    NS_UTLib::TXmlLoader loader(text);
    back.load(loader);
    QCOMPARE(back.trigHint, option.trigHint);
    QVERIFY(back.vslCursorHor && back.divDrwing && back.isLineBuffer());
    QCOMPARE(back.csvTsDecimal, 5);
    QCOMPARE(back.forward, 0.45);
    QCOMPARE(back.ratingM2daxis, 70);
    QCOMPARE(back.cursorStyle, 2);
    QVERIFY(!back.naviProperty->isVisible(3));
    // The width of 5000 reads back as 1000.
    QCOMPARE(back.naviProperty->getWidth(2), 1000);
    QCOMPARE(back.splitFactor, option.splitFactor);

    // The copy gets its own navigator properties, so changing back's column afterwards leaves the
    // copy at 1000.
    ROscilloOption copy(back);
    back.naviProperty->setWidth(2, 40);
    QCOMPARE(copy.naviProperty->getWidth(2), 1000);
}

void TstOscData::settingsDocumentRoundTrip()
{
    TOscData data(65530, false);
    QStringList log;
    LogObserver observer(&log, QStringLiteral("o"));
    data.appendObserver(&observer);
    RMntdata* a = data.append(QStringLiteral("speed"), 0, 200);
    a->color = Qt::blue;
    data.append(QStringLiteral("rpm"), 0, 8000)->thickness = 4;
    // Capacity 70000 is saved along with the curve count. Saving also calls each observer's sync,
    // whose split factor ends up in the document.
    data.setCapacity(70000);
    QString const text = xmlOf([&](NS_UTLib::TXmlWriter& w) { data.saveOptionOnly(w); });
    QVERIFY(log.contains(QStringLiteral("o:sync")));
    QVERIFY2(text.contains(QStringLiteral("count=\"2\"")) && text.contains(QStringLiteral("capacity=\"70000\"")),
             qPrintable(text));

    TOscData back(65530, false);
    back.append(QStringLiteral("one"), 0, 1);
    back.append(QStringLiteral("two"), 0, 1);
    QStringList backLog;
    LogObserver backObserver(&backLog, QStringLiteral("b"));
    back.appendObserver(&backObserver);
    NS_UTLib::TXmlLoader loader(text);
    // With false the curves keep their own names but take the saved ranges, colour and thickness
    // by position; the load tells observers points, then option.
    back.initOptionOnly(loader, false);
    QCOMPARE(back.capacity(), 70000);
    QCOMPARE(back.curve(0)->name, QStringLiteral("one"));
    QCOMPARE(back.curve(0)->max, 200.0);
    QCOMPARE(back.curve(0)->color, QColor(Qt::blue));
    QCOMPARE(back.curve(1)->thickness, 4);
    QCOMPARE(back.option()->splitFactor, QByteArray("\x01\xAB", 2));
    QCOMPARE(backLog, (QStringList{"b:points", "b:option"}));

    NS_UTLib::TXmlLoader again(text);
    // With true the saved names replace the curves' names too.
    back.initOptionOnly(again, true);
    QCOMPARE(back.curve(1)->name, QStringLiteral("rpm"));

    // Without the document nothing happens.
    backLog.clear();
    NS_UTLib::TXmlLoader empty(QStringLiteral("<doc/>"));
    back.initOptionOnly(empty, true);
    QVERIFY(backLog.isEmpty());
}

void TstOscData::settingsDocumentByPosition()
{
    TOscData data(10, true);
    RMntdata* a = data.append(QStringLiteral("a"), 0, 1);
    RMntdata* b = data.append(QStringLiteral("b"), 0, 1);
    data.start();
    a->update(1);
    data.forward(1);
    a->marks.append(RMark(0, 0LL));
    // Three saved items meet two curves: items apply by position and the third is ignored, so no
    // curve is added.
    NS_UTLib::TXmlLoader loader(QStringLiteral("<doc><lumacet_p count=\"3\" capacity=\"10\"><item_0 name=\"x\" "
                                               "max=\"1\"/><item_1 name=\"y\" max=\"2\"/><item_2 name=\"z\" "
                                               "max=\"3\"/></lumacet_p></doc>"));
    data.initOptionOnly(loader, true);
    QCOMPARE(data.getCurveCount(), 2);
    QCOMPARE(a->name, QStringLiteral("x"));
    QCOMPARE(b->name, QStringLiteral("y"));
    QCOMPARE(b->max, 2.0);
    // Points, marks and deltas go even though the capacity stays.
    QCOMPARE(data.count(), 0);
    QCOMPARE(a->count(), 0);
    QVERIFY(a->marks.isEmpty());
}

void TstOscData::settingsCapacityOutOfRange_data()
{
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<int>("expected");
    // Accepted capacities run from 1 to 6553000. Zero, negative, larger or non-numeric values
    // leave the model at 500, and the curve follows the model either way.
    QTest::newRow("0") << QStringLiteral("0") << 500;
    QTest::newRow("-1") << QStringLiteral("-1") << 500;
    QTest::newRow("10^10") << QStringLiteral("10000000000") << 500;
    QTest::newRow("6553001") << QStringLiteral("6553001") << 500;
    QTest::newRow("text") << QStringLiteral("lots") << 500;
    QTest::newRow("6553000") << QStringLiteral("6553000") << 6553000;
    QTest::newRow("1") << QStringLiteral("1") << 1;
}

void TstOscData::settingsCapacityOutOfRange()
{
    QFETCH(QString, capacity);
    QFETCH(int, expected);
    TOscData data(500, true);
    RMntdata* curve = data.append(QStringLiteral("a"), 0, 1);
    NS_UTLib::TXmlLoader loader(QStringLiteral("<doc><lumacet_p capacity=\"%1\"/></doc>").arg(capacity));
    data.initOptionOnly(loader, true);
    QCOMPARE(data.capacity(), expected);
    QCOMPARE(curve->capacity(), expected);
}

// No widgets are used here, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TstOscData)
#include "tst_oscdata.moc"
