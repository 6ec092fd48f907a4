/*
 * Checks TDataDetail, a signal definition that reads a field from a byte payload and writes one
 * into it. A field has a byte position, bit position, length, byte order and number type
 * (unsigned, signed, float32 or float64), and its value is offset plus factor times raw. The tests
 * cover setter clamps, number types that force the length and bit position, and the codec being
 * rebuilt after every kind of change, checked against TTestSignal. They also cover copies made
 * through IDataDetail_multiplexer, XML save and load for one signal and for lists, fallbacks on
 * damaged input, and limitCheck's fit test. makeDetail takes order, type, byte, bit, length, then
 * an optional factor and offset.
 */
#include "testsignal_p.h"

#include <quillon/signaldef.h>
#include <quillon/textdisplay.h>
#include <quillon/xmlio.h>

#include <QtTest>

#include <functional>
#include <limits>

using namespace NS_UTLib;

// Registering these types lets the enums and the change functions serve as QTest data columns.
Q_DECLARE_METATYPE(EByteOrder)
Q_DECLARE_METATYPE(EBsNumType)
Q_DECLARE_METATYPE(std::function<void(NS_UTLib::TDataDetail&)>)

namespace {

// The stored fields, as save writes them.
QString storedAttr(TDataDetail const& signal, QString const& name)
{
    // The signal is saved and parsed back, so the test sees what save stores rather than what a
    // getter returns. "<no element>" and "<missing>" mark a missing element and a missing
    // attribute.
    TXmlWriter writer(QStringLiteral("root"));
    signal.save(writer);
    QString text;
    writer.save(text);
    TXmlLoader loader(text);
    if (!loader.entry(QStringLiteral("t_data_detail"), TXmlLoader::HINT_SILENT))
        return QStringLiteral("<no element>");
    return loader.getAttr(name, QStringLiteral("<missing>"));
}

// The element is loaded into a copy of a given signal, by default a new little-endian one, so a
// test can see which fields load overwrites and which it keeps.
TDataDetail loadedFrom(QString const& element, TDataDetail signal = TDataDetail(EBO_LSB))
{
    TXmlLoader loader(QStringLiteral("<root>%1</root>").arg(element));
    signal.load(loader);
    return signal;
}

} // namespace

class TestSignalDef : public QObject
{
    Q_OBJECT

private slots:
    // A new signal reads one unsigned byte at byte 0, bit 0, factor 1. From 12 34 it reads only
    // 0x12, which is 18.
    void newSignal()
    {
        TDataDetail signal(EBO_MSB);
        QCOMPARE(signal.getName(), QStringLiteral("-"));
        QCOMPARE(signal.getBytePos(), 0);
        QCOMPARE(signal.getBitPos(), 0);
        QCOMPARE(signal.getLen(), 8);
        QCOMPARE(signal.getLsb(), 1.0);
        QCOMPARE(signal.getOffset(), 0.0);
        QCOMPARE(signal.getMinActivity(), 0.0);
        QCOMPARE(signal.getMaxActivity(), 255.0);
        QVERIFY(signal.getUnit().isEmpty());
        QVERIFY(signal.getComment().isEmpty());
        QCOMPARE(int(signal.getByteOrder()), int(EBO_MSB));
        QCOMPARE(int(signal.getBsNumType()), int(BS_UINT));
        QCOMPARE(int(signal.getDataDetailType()), int(DDT_NORMAL));
        QCOMPARE(signal.value(QByteArray::fromHex("1234")), 18.0);
        QCOMPARE(int(TDataDetail(EBO_LSB).getByteOrder()), int(EBO_LSB));
    }

    // The setters clamp: the length goes into 1..32, the bit into 0..7, and the byte to no less
    // than 0, with 63 kept as is.
    void positionClamps_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<int>("argument");
        QTest::addColumn<int>("stored");
        QTest::newRow("length above 32") << "len" << 40 << 32;
        QTest::newRow("length 0") << "len" << 0 << 1;
        QTest::newRow("length -5") << "len" << -5 << 1;
        QTest::newRow("length 32") << "len" << 32 << 32;
        QTest::newRow("bit 9") << "bit" << 9 << 7;
        QTest::newRow("bit -2") << "bit" << -2 << 0;
        QTest::newRow("bit 7") << "bit" << 7 << 7;
        QTest::newRow("byte -1") << "byte" << -1 << 0;
        QTest::newRow("byte 63") << "byte" << 63 << 63;
    }
    void positionClamps()
    {
        QFETCH(QString, setter);
        QFETCH(int, argument);
        QFETCH(int, stored);
        TDataDetail signal(EBO_LSB);
        if (setter == "len") {
            signal.setLen(argument);
            QCOMPARE(signal.getLen(), stored);
        } else if (setter == "bit") {
            signal.setBitPos(argument);
            QCOMPARE(signal.getBitPos(), stored);
        } else {
            signal.setBytePos(argument);
            QCOMPARE(signal.getBytePos(), stored);
        }
    }

    // Finite factors are kept, even tiny negative ones. NaN and both infinities are stored as 0.
    void factor_data()
    {
        QTest::addColumn<double>("argument");
        QTest::addColumn<double>("stored");
        QTest::newRow("positive") << 2.5 << 2.5;
        QTest::newRow("negative") << -0.5 << -0.5;
        QTest::newRow("tiny negative") << -1e-9 << -1e-9;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("negative zero") << -0.0 << 0.0;
        QTest::newRow("NaN") << qQNaN() << 0.0;
        QTest::newRow("infinity") << qInf() << 0.0;
        QTest::newRow("minus infinity") << -qInf() << 0.0;
    }
    void factor()
    {
        QFETCH(double, argument);
        QFETCH(double, stored);
        TDataDetail signal(EBO_LSB);
        signal.setLsb(argument);
        QCOMPARE(signal.getLsb(), stored);
    }

    // A signal with a negative factor works end to end: the range runs
    // downward and encoding and decoding agree.
    void negativeFactorSignal()
    {
        // The field is MSB, unsigned, at byte 1 bit 4, 8 bits long, with factor -0.5 and offset
        // 100. Raw 0 gives 100 and raw 255 gives -27.5, so getMin returns the raw-0 end and getMax
        // the raw-max end, not a sorted pair.
        TDataDetail signal = makeDetail(EBO_MSB, BS_UINT, 1, 4, 8, -0.5, 100.0);
        QCOMPARE(signal.getMax(), 100.0 - 127.5);
        QCOMPARE(signal.getMin(), 100.0);
        QByteArray payload(2, '\0');
        // Worked: (60 - 100) / -0.5 = 80, so fill stores raw 80 and value reads 60 back.
        signal.fill(payload, 60.0);
        QCOMPARE(signal.rawval(payload), 80ULL);
        QCOMPARE(signal.value(payload), 60.0);
        // 500 would need raw -800; the raw value is held at 0, so value reads the offset, 100.
        signal.fill(payload, 500.0); // above the physical range: raw 0
        QCOMPARE(signal.value(payload), 100.0);
    }

    // Float64 forces length 64 and bit 0 in both the getters and the saved fields, and later
    // setters cannot move them. Going back to unsigned leaves the length at 32, the unsigned
    // limit. Float32 forces the length to 32 but keeps bit 3.
    void numberTypeForcesLengthAndBit()
    {
        TDataDetail signal(EBO_LSB);
        signal.setBitPos(5);
        signal.setLen(12);
        signal.setBsNumType(BS_FLOAT64);
        QCOMPARE(signal.getLen(), 64);
        QCOMPARE(signal.getBitPos(), 0);
        QCOMPARE(storedAttr(signal, "len"), QStringLiteral("64"));
        QCOMPARE(storedAttr(signal, "bit_pos"), QStringLiteral("0"));
        signal.setBitPos(3);
        signal.setLen(8);
        QCOMPARE(storedAttr(signal, "bit_pos"), QStringLiteral("0"));
        QCOMPARE(storedAttr(signal, "len"), QStringLiteral("64"));

        signal.setBsNumType(BS_UINT);
        QCOMPARE(signal.getLen(), 32);
        QCOMPARE(signal.getBitPos(), 0);
        QCOMPARE(storedAttr(signal, "len"), QStringLiteral("32"));

        TDataDetail single(EBO_LSB);
        single.setBitPos(3);
        single.setBsNumType(BS_FLOAT32);
        QCOMPARE(storedAttr(single, "len"), QStringLiteral("32"));
        QCOMPARE(single.getBitPos(), 3);
        single.setLen(5);
        QCOMPARE(single.getLen(), 32);
    }

    // A derived signal whose type getter says float is honoured by the getters.
    void numberTypeIsReadThroughTheGetter()
    {
        // Only the type getter is overridden. getLen and save follow it through the virtual call
        // while the stored fields stay as set.
        class TAlwaysDouble : public TDataDetail
        {
        public:
            TAlwaysDouble()
                : TDataDetail(EBO_LSB)
            {
            }
            EBsNumType getBsNumType() const override { return BS_FLOAT64; }
        };
        TAlwaysDouble signal;
        signal.setBitPos(4);
        QCOMPARE(signal.getLen(), 64);
        QCOMPARE(storedAttr(signal, "bit_pos"), QStringLiteral("0"));
        QCOMPARE(storedAttr(signal, "bin_unsigned"), QStringLiteral("1"));
    }

    // The codec keeps what it read of the field until the signal changes:
    // after each change, decoding and encoding follow the getters exactly as
    // the interface's own codec does on the same field.
    void codecFollowsEveryChange_data()
    {
        using FChange = std::function<void(TDataDetail&)>;
        // Each row applies one kind of change after the codec has been used once. The slot then
        // checks that the codec matches a fresh reference.
        QTest::addColumn<FChange>("change");
        QTest::newRow("byte") << FChange([](TDataDetail& s) { s.setBytePos(2); });
        QTest::newRow("bit") << FChange([](TDataDetail& s) { s.setBitPos(6); });
        QTest::newRow("length") << FChange([](TDataDetail& s) { s.setLen(13); });
        QTest::newRow("factor") << FChange([](TDataDetail& s) { s.setLsb(0.5); });
        QTest::newRow("offset") << FChange([](TDataDetail& s) { s.setOffset(-7.0); });
        QTest::newRow("order") << FChange([](TDataDetail& s) { s.setByteOrder(EBO_MSB); });
        QTest::newRow("signed") << FChange([](TDataDetail& s) { s.setBsNumType(BS_SINT); });
        QTest::newRow("float") << FChange([](TDataDetail& s) { s.setBsNumType(BS_FLOAT32); });
        QTest::newRow("double") << FChange([](TDataDetail& s) { s.setBsNumType(BS_FLOAT64); });
        // A whole assignment and a load from XML must refresh the codec just as single setters do.
        QTest::newRow("assigned") << FChange([](TDataDetail& s) { s = makeDetail(EBO_MSB, BS_SINT, 5, 1, 11, 2.0); });
        QTest::newRow("loaded") << FChange([](TDataDetail& s) {
            TXmlLoader loader(QStringLiteral("<root><t_data_detail byte_pos=\"3\" bit_pos=\"4\" len=\"20\" "
                                             "lsb=\"0.1\" offset=\"3\" byte_order=\"1\" bin_unsigned=\"0\"/></root>"));
            s.load(loader);
        });
    }
    void codecFollowsEveryChange()
    {
        QFETCH(std::function<void(TDataDetail&)>, change);
        const QByteArray payload = QByteArray::fromHex("A15C37E9026BF43D");
        // Little-endian, unsigned, byte 0, bit 3, 9 bits, factor 0.25, offset 1.
        TDataDetail signal = makeDetail(EBO_LSB, BS_UINT, 0, 3, 9, 0.25, 1.0);
        QByteArray scratch = payload;
        // The fill into a scratch copy runs the codec before the change, while the payload itself
        // stays untouched for the comparisons.
        signal.fill(scratch, 12.0);
        // Worked: 0xA1 >> 3 gives 20 for the low 5 bits, and 0x5C & 0x0F gives 12 for the next 4,
        // shifted up by 5 to 384. Raw 404 times 0.25 plus 1 is 102.
        QCOMPARE(signal.value(payload), 1.0 + 0.25 * ((0xA1 >> 3) | ((0x5C & 0x0F) << 5)));
        change(signal);

        // The reference is built from the getters after the change, so it codes the field the
        // signal claims to have now.
        const TTestSignal reference(signal.getByteOrder(), signal.getBsNumType(), signal.getBytePos(),
                                    signal.getBitPos(), signal.getLen(), signal.getLsb(), signal.getOffset());
        QCOMPARE(signal.value(payload), reference.value(payload));
        const QVector<unsigned char> vector(payload.begin(), payload.end());
        QCOMPARE(signal.value(vector), reference.value(vector));
        // -3 and 1e6 fall outside the field's range, so any clamping on fill must match the
        // reference too.
        for (double value : {-3.0, 12.0, 1e6}) {
            QByteArray mine = payload;
            QByteArray theirs = payload;
            signal.fill(mine, value);
            reference.fill(theirs, value);
            QCOMPARE(mine.toHex(), theirs.toHex());
        }
    }

    // A derived signal whose getter changes on its own says so, and a copy
    // of it as a plain signal codes with the copied fields.
    void derivedGetterChangesCoding()
    {
        // TScaled reads its factor from its own member, and rescale calls codingChanged so the
        // base class picks up the new factor.
        class TScaled : public TDataDetail
        {
        public:
            TScaled()
                : TDataDetail(EBO_LSB)
            {
            }
            double getLsb() const override { return m_scale; }
            void rescale(double scale)
            {
                m_scale = scale;
                codingChanged();
            }

        private:
            double m_scale = 2.0;
        };
        const QByteArray payload = QByteArray::fromHex("05");
        TScaled signal;
        // Raw 5 times factor 2 gives 10, and after rescale(3) it gives 15.
        QCOMPARE(signal.value(payload), 10.0);
        signal.rescale(3.0);
        QCOMPARE(signal.value(payload), 15.0);
        // Copying as a TDataDetail takes the stored factor of 1. Copying through
        // IDataDetail_multiplexer reads the getters and takes 3.
        const TDataDetail plain(static_cast<TDataDetail const&>(signal));
        QCOMPARE(plain.value(payload), 5.0); // the stored factor, 1
        const TDataDetail throughGetters(static_cast<IDataDetail_multiplexer const&>(signal));
        QCOMPARE(throughGetters.value(payload), 15.0);
    }

    // A copy through the interface must carry every field, including the MSW id, the detail type
    // and the display. The saved length is 32 because the type is float32.
    void copyFromMultiplexedSignal()
    {
        TDataDetail source = makeDetail(EBO_MSB, BS_FLOAT32, 4, 2, 9, 0.25, -1.0);
        source.setName(QStringLiteral("speed"));
        source.setUnit(QStringLiteral("km/h"));
        source.setComment(QStringLiteral("wheel"));
        source.setMinActivity(-5.0);
        source.setMaxActivity(250.0);
        source.setMswID(3);
        source.setDataDetailType(DDT_SWITCH);
        source.setTextDisplay(new TTextDisplay_hex_val);

        const IDataDetail_multiplexer& base = source;
        TDataDetail copy(base);
        QCOMPARE(copy.getName(), QStringLiteral("speed"));
        QCOMPARE(copy.getUnit(), QStringLiteral("km/h"));
        QCOMPARE(copy.getComment(), QStringLiteral("wheel"));
        QCOMPARE(copy.getBytePos(), 4);
        QCOMPARE(copy.getBitPos(), 2);
        QCOMPARE(storedAttr(copy, "len"), QStringLiteral("32"));
        QCOMPARE(copy.getLsb(), 0.25);
        QCOMPARE(copy.getOffset(), -1.0);
        QCOMPARE(copy.getMinActivity(), -5.0);
        QCOMPARE(copy.getMaxActivity(), 250.0);
        QCOMPARE(int(copy.getByteOrder()), int(EBO_MSB));
        QCOMPARE(int(copy.getBsNumType()), int(BS_FLOAT32));
        QCOMPARE(copy.getMswID(), 3);
        QCOMPARE(int(copy.getDataDetailType()), int(DDT_SWITCH));
        QCOMPARE(copy.getDispType(), 1);
        // The copy gets its own text display object rather than sharing the source's pointer,
        // while getDispType still reports 1.
        QVERIFY(copy.getTextDisplay() != source.getTextDisplay());
    }

    // The name holds XML special characters, the unit a non-ASCII sign and the comment a line
    // break, so the round trip must escape and restore all of them.
    void xmlRoundTrip()
    {
        TDataDetail signal = makeDetail(EBO_MSB, BS_SINT, 6, 3, 13, 0.125, -40.0);
        signal.setName(QStringLiteral("coolant <temp> & \"oil\""));
        signal.setUnit(QStringLiteral("°C"));
        signal.setComment(QStringLiteral("line 1\nline 2"));
        signal.setMinActivity(-40.0);
        signal.setMaxActivity(215.5);
        signal.setMswID(2);
        signal.setDataDetailType(DDT_TARGET);
        // The condition pair (1, 3) is described as "(1:3)".
        signal.setMswCondition(QList<QPair<int, int>>{{1, 3}});

        const QByteArray bytes = TDataDetail::saveToByteArray(signal);
        QVERIFY2(bytes.contains("<TDataDetail"), bytes.constData());
        QVERIFY(bytes.contains("<detail>"));
        TDataDetail loaded(EBO_LSB);
        TDataDetail::loadFrmByteArray(loaded, bytes);
        QCOMPARE(loaded.getName(), signal.getName());
        QCOMPARE(loaded.getUnit(), signal.getUnit());
        QCOMPARE(loaded.getComment(), signal.getComment());
        QCOMPARE(loaded.getBytePos(), 6);
        QCOMPARE(loaded.getBitPos(), 3);
        QCOMPARE(loaded.getLen(), 13);
        QCOMPARE(loaded.getLsb(), 0.125);
        QCOMPARE(loaded.getOffset(), -40.0);
        QCOMPARE(loaded.getMinActivity(), -40.0);
        QCOMPARE(loaded.getMaxActivity(), 215.5);
        QCOMPARE(int(loaded.getByteOrder()), int(EBO_MSB));
        QCOMPARE(int(loaded.getBsNumType()), int(BS_SINT));
        QCOMPARE(loaded.getMswID(), 2);
        QCOMPARE(int(loaded.getDataDetailType()), int(DDT_TARGET));
        QCOMPARE(loaded.getMswDescForConditionAll(), QStringLiteral("(1:3)"));
        // Saving the loaded signal must give the same bytes, so save and load lose nothing and
        // save is stable.
        QCOMPARE(TDataDetail::saveToByteArray(loaded), bytes);

        // Bytes without "detail" leave the signal as it was.
        TDataDetail::loadFrmByteArray(loaded, QByteArray("<TDataDetail/>"));
        // Bytes without a detail element, and bytes that are not XML, both leave the length at 13.
        QCOMPARE(loaded.getLen(), 13);
        TDataDetail::loadFrmByteArray(loaded, QByteArray("not xml"));
        QCOMPARE(loaded.getLen(), 13);
    }

    // When the element is present, the name, unit, positions, length, factor, offset, order and
    // type are reset from its attributes. Missing ones become empty, 0, little-endian or unsigned,
    // and an unreadable byte_pos also becomes 0. Min and max activity keep the earlier values.
    void xmlFallbacks()
    {
        TDataDetail before(EBO_MSB);
        before.setName(QStringLiteral("kept"));
        before.setMinActivity(1.23456789);
        before.setMaxActivity(-2.5);
        before.setLsb(3.0);
        before.setBsNumType(BS_SINT);
        const TDataDetail signal = loadedFrom(QStringLiteral("<t_data_detail byte_pos=\"x\"/>"), before);
        QVERIFY(signal.getName().isEmpty());
        QVERIFY(signal.getUnit().isEmpty());
        QCOMPARE(signal.getBytePos(), 0);
        QCOMPARE(signal.getBitPos(), 0);
        QCOMPARE(signal.getLen(), 0);
        QCOMPARE(int(signal.getByteOrder()), int(EBO_LSB));
        QCOMPARE(signal.getLsb(), 0.0);
        QCOMPARE(signal.getOffset(), 0.0);
        QCOMPARE(signal.getMinActivity(), 1.23457); // six significant digits
        QCOMPARE(signal.getMaxActivity(), -2.5);
        QCOMPARE(int(signal.getBsNumType()), int(BS_UINT));
        // Its multiplexing part reads as absent.
        QVERIFY(signal.getMswCondition().isEmpty());

        // Without the element nothing changes.
        const TDataDetail unchanged = loadedFrom(QStringLiteral("<other/>"), before);
        // The loader finds no t_data_detail here, so the earlier name and condition, "(0:0)",
        // survive.
        QCOMPARE(unchanged.getName(), QStringLiteral("kept"));
        QCOMPARE(unchanged.getMswDescForConditionAll(), QStringLiteral("(0:0)"));
    }

    // Loading skips the setter clamps: length 40, bit 9 and byte -2 are stored as written, and
    // such a field reads 0. The type code is taken from bin_unsigned, and a negative factor loads
    // unchanged.
    void loadStoresWithoutClamping()
    {
        const TDataDetail wide =
            loadedFrom(QStringLiteral("<t_data_detail len=\"40\" bin_unsigned=\"1\" bit_pos=\"9\" byte_pos=\"-2\"/>"));
        QCOMPARE(wide.getLen(), 40);
        QCOMPARE(wide.getBitPos(), 9);
        QCOMPARE(wide.getBytePos(), -2);
        QCOMPARE(wide.value(QByteArray(8, '\xFF')), 0.0);

        QCOMPARE(int(loadedFrom(QStringLiteral("<t_data_detail bin_unsigned=\"7\"/>")).getBsNumType()),
                 int(BS_FLOAT64));
        QCOMPARE(int(loadedFrom(QStringLiteral("<t_data_detail bin_unsigned=\"-4\"/>")).getBsNumType()), int(BS_SINT));
        QCOMPARE(int(loadedFrom(QStringLiteral("<t_data_detail lsb=\"-2\"/>")).getLsb()), -2);

        // Stored positions at the ends of the int range are checked without overflow.
        const TDataDetail lowest = loadedFrom(QStringLiteral("<t_data_detail byte_order=\"1\" bit_pos=\"-2147483648\" "
                                                             "len=\"2147483647\" byte_pos=\"2147483647\"/>"));
        // Positions at the int limits must still be reported as not fitting, whichever byte order
        // is used.
        QVERIFY(!TDataDetail::limitCheck(&lowest, 64).isEmpty());
        const TDataDetail highest = loadedFrom(QStringLiteral("<t_data_detail bit_pos=\"2147483647\" "
                                                              "len=\"2147483647\" byte_pos=\"2147483647\"/>"));
        QVERIFY(!TDataDetail::limitCheck(&highest, 64).isEmpty());
    }

    // saveAsXml writes a data_detail_xml document whose list carries a count and one item_<index>
    // element per signal. loadFrmXml restores order and fields, and saving again gives the same
    // bytes.
    void lists()
    {
        QList<TDataDetail> details;
        details << makeDetail(EBO_LSB, BS_UINT, 0, 0, 8) << makeDetail(EBO_MSB, BS_SINT, 3, 4, 12, 0.5);
        details[1].setName(QStringLiteral("second"));
        const QByteArray bytes = TDataDetail::saveAsXml(details);
        QVERIFY2(bytes.contains("data_detail_xml"), bytes.constData());
        QVERIFY2(bytes.contains("<data_detail_list count=\"2\">"), bytes.constData());
        QVERIFY(bytes.contains("<item_1>"));

        const QList<TDataDetail> loaded = TDataDetail::loadFrmXml(bytes);
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded.at(1).getName(), QStringLiteral("second"));
        QCOMPARE(loaded.at(1).getLen(), 12);
        QCOMPARE(loaded.at(1).getLsb(), 0.5);
        QCOMPARE(int(loaded.at(1).getByteOrder()), int(EBO_MSB));
        QCOMPARE(TDataDetail::saveAsXml(loaded), bytes);
    }

    void listFallbacks_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("size");
        QTest::newRow("empty list") << TDataDetail::saveAsXml(QList<TDataDetail>()) << 0;
        QTest::newRow("no list") << QByteArray("<data_detail_xml/>") << 0;
        // Without a count no item is read, even though item_0 is present.
        QTest::newRow("count missing") << QByteArray("<r><data_detail_list><item_0/></data_detail_list></r>") << 0;
        // The count says 3 but only item_0 and item_2 exist, so the list holds those 2 and skips
        // the gap.
        QTest::newRow("a gap") << QByteArray("<r><data_detail_list count=\"3\"><item_0/><item_2><t_data_detail "
                                             "name=\"last\"/></item_2></data_detail_list></r>")
                               << 2;
        // A forged count with one item far out: the list holds what the
        // file holds, not a placeholder for every missing index.
        QTest::newRow("forged count") << QByteArray(
                                             "<r><data_detail_list count=\"1000000\"><item_999999><t_data_detail "
                                             "name=\"last\"/></item_999999></data_detail_list></r>")
                                      << 1;
        // A count far above the items present still yields just the one item present.
        QTest::newRow("damaged count") << QByteArray("<r><data_detail_list count=\"999999999\"><item_0/>"
                                                     "</data_detail_list></r>")
                                       << 1;
        QTest::newRow("not xml") << QByteArray("<r><data_detail_list count=\"2\">") << 0;
    }
    void listFallbacks()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, size);
        const QList<TDataDetail> loaded = TDataDetail::loadFrmXml(document);
        QCOMPARE(loaded.size(), size);
        // In these two rows the last item has a name, and every item before it is an empty one.
        const bool endsWithLast =
            QTest::currentDataTag() == QByteArray("a gap") || QTest::currentDataTag() == QByteArray("forged count");
        for (int i = 0; i + (endsWithLast ? 1 : 0) < size; ++i) {
            // Items without a signal keep a new signal's values, little-endian.
            QCOMPARE(loaded.at(i).getName(), QStringLiteral("-"));
            QCOMPARE(int(loaded.at(i).getByteOrder()), int(EBO_LSB));
        }
        if (endsWithLast)
            QCOMPARE(loaded.last().getName(), QStringLiteral("last"));
        // An empty list is saved as a self-closing list element with count 0.
        QVERIFY(TDataDetail::saveAsXml(QList<TDataDetail>()).contains("<data_detail_list count=\"0\"/>"));
    }

    // For LSB the field runs upward from bit bytePos*8+bitPos and must end within totalBits: byte
    // 7, bit 1, 8 bits ends at bit 65 of 64. For MSB the start byte holds the low bits and the
    // field runs toward byte 0. Traced for byte 7, bit 4, 32 bits: 4 bits in byte 7, then bytes 6,
    // 5 and 4, then 4 bits of byte 3, so it fits.
    void limitCheck_data()
    {
        QTest::addColumn<EByteOrder>("order");
        QTest::addColumn<EBsNumType>("type");
        QTest::addColumn<int>("bytePos");
        QTest::addColumn<int>("bitPos");
        QTest::addColumn<int>("len");
        QTest::addColumn<int>("totalBits");
        QTest::addColumn<bool>("fits");
        QTest::newRow("lsb last byte") << EBO_LSB << BS_UINT << 7 << 0 << 8 << 64 << true;
        QTest::newRow("lsb one bit over") << EBO_LSB << BS_UINT << 7 << 1 << 8 << 64 << false;
        QTest::newRow("lsb across bytes") << EBO_LSB << BS_UINT << 6 << 4 << 12 << 64 << true;
        QTest::newRow("lsb past a short payload") << EBO_LSB << BS_UINT << 2 << 0 << 16 << 24 << false;
        QTest::newRow("lsb f64 fills 8 bytes") << EBO_LSB << BS_FLOAT64 << 0 << 0 << 64 << 64 << true;
        QTest::newRow("msb two bytes ending at byte 7") << EBO_MSB << BS_UINT << 7 << 0 << 16 << 64 << true;
        QTest::newRow("msb 32 bits from bit 4") << EBO_MSB << BS_UINT << 7 << 4 << 32 << 64 << true;
        QTest::newRow("msb f64 ending at byte 7") << EBO_MSB << BS_FLOAT64 << 7 << 0 << 64 << 64 << true;
        QTest::newRow("msb one byte at byte 0") << EBO_MSB << BS_UINT << 0 << 0 << 8 << 64 << true;
        QTest::newRow("msb runs below byte 0") << EBO_MSB << BS_UINT << 0 << 0 << 16 << 64 << false;
        // 4 bits in byte 1 plus 8 in byte 0 leave 1 of the 13 bits with nowhere to go.
        QTest::newRow("msb runs below byte 0 by a bit") << EBO_MSB << BS_UINT << 1 << 4 << 13 << 64 << false;
        QTest::newRow("msb starts past the payload") << EBO_MSB << BS_UINT << 8 << 0 << 8 << 64 << false;
        QTest::newRow("msb f64 starts too low") << EBO_MSB << BS_FLOAT64 << 6 << 0 << 64 << 64 << false;
        QTest::newRow("msb inside a short payload") << EBO_MSB << BS_UINT << 2 << 0 << 24 << 24 << true;
        // A 20-bit payload ends at bit 4 of byte 2, so bits 0..3 fit but bits 2..5 do not.
        QTest::newRow("msb nibble at the top of a 20-bit payload") << EBO_MSB << BS_UINT << 2 << 0 << 4 << 20 << true;
        QTest::newRow("msb past a 20-bit payload") << EBO_MSB << BS_UINT << 2 << 2 << 4 << 20 << false;
    }
    void limitCheck()
    {
        QFETCH(EByteOrder, order);
        QFETCH(EBsNumType, type);
        QFETCH(int, bytePos);
        QFETCH(int, bitPos);
        QFETCH(int, len);
        QFETCH(int, totalBits);
        QFETCH(bool, fits);
        const TDataDetail signal = makeDetail(order, type, bytePos, bitPos, len);
        const QString message = TDataDetail::limitCheck(&signal, totalBits);
        if (fits)
            QCOMPARE(message, QString());
        else
            QCOMPARE(message, QStringLiteral("data len is longer than%1!").arg(totalBits));

        // The check agrees with the codec: a field that fits reads its bits.
        if (fits && type == BS_UINT && totalBits % 8 == 0) {
            // Any unsigned field that fits in a whole-byte payload of all ones must read 2^len -
            // 1, so the check and the codec agree on where the field lies.
            const QByteArray payload(totalBits / 8, '\xFF');
            QCOMPARE(signal.rawval(payload), (1ULL << len) - 1);
        }
    }
};

QTEST_APPLESS_MAIN(TestSignalDef)
#include "tst_signaldef.moc"
