/*
 * Exercises the text displays that turn a signal's value into display text: the factory makeInst
 * that maps a kind number to a display type, the number formats of the decimal, hex, bit pattern,
 * ASCII and trouble-code displays, and the enumeration display with its lookup table. Data-driven
 * slots pair an X_data method that fills rows with an X method that fetches them with QFETCH and
 * compares. Enumeration tests build tables either from the compact "[N]<key:text>" form or from
 * hashes of RValData pointers, which RTable owns and frees, and check whether the constructors
 * copy or take those tables. XML tests write with TXmlWriter, turn the document into text with
 * savedText and read it back with TXmlLoader, and the editor tests check the QLineEdit and
 * QComboBox widgets each display creates and fills.
 */
#include "testsignal_p.h"

#include <quillon/textdisplay.h>
#include <quillon/xmlio.h>

#include <QComboBox>
#include <QLineEdit>
#include <QScopedPointer>
#include <QtTest>

using namespace NS_UTLib;
using NS_UTLib::N_TextDisplay::REnumProperty;
using NS_UTLib::N_TextDisplay::RValData;

namespace {

using TDisplayPtr = QScopedPointer<TTextDisplay>;

// The entries of a table as "key:text", ordered by key.
QStringList entryTexts(QHash<long long, RValData*> const& entries)
{
    // Sorting the keys makes the result independent of QHash's iteration order, so it can be
    // compared against fixed lists; negative keys come first, e.g. -2 before 1.
    QList<long long> keys = entries.keys();
    std::sort(keys.begin(), keys.end());
    QStringList texts;
    for (long long key : keys) {
        RValData const* entry = entries.value(key);
        QString text = QStringLiteral("%1:%2").arg(key).arg(entry->text);
        // The stored value is printed only when it differs from the key, so a table whose entries
        // match their keys reads as plain "key:text".
        if (entry->val.value_i64() != key)
            text += QStringLiteral(" (value %1)").arg(entry->val.value_i64());
        texts << text;
    }
    return texts;
}

// Valid only for a display that really is a TTextDisplay_enum: the static_cast does no check, so
// callers pass enum displays or makeInst(3, ...) results.
QStringList entryTexts(TTextDisplay const& display)
{
    return entryTexts(static_cast<TTextDisplay_enum const&>(display).getEnumProperty().entries);
}

// An owning table for the constructors that copy one.
struct RTable
{
    // Owns every RValData it holds; the destructor frees them with qDeleteAll, so these tables
    // suit the constructors that copy, not the one that takes the pointers.
    QHash<long long, RValData*> entries;
    explicit RTable(std::initializer_list<std::pair<long long, const char*>> items)
    {
        // Each entry's value equals its key, so entryTexts shows no "(value N)" suffix for these
        // tables.
        for (auto const& item : items)
            entries.insert(item.first, new RValData(item.first, QString::fromUtf8(item.second)));
    }
    ~RTable() { qDeleteAll(entries); }
};

// Serialises the writer's whole document into a string, which the tests either search for markup
// or feed to a TXmlLoader.
QString savedText(TXmlWriter const& writer)
{
    QString text;
    writer.save(text);
    return text;
}

} // namespace

// Qt Test class: each private slot is one test, and a slot named X_data supplies rows that X reads
// with QFETCH, running X once per row.
class TestTextDisplay : public QObject
{
    Q_OBJECT

private slots:
    void makeInst_data()
    {
        // Rows give the kind passed to makeInst, the display type it must report and its
        // description; kinds 4, 6, 9, -1 and 1001 have no display of their own and fall back to
        // the decimal display, type 0.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("desc");
        QTest::newRow("decimal") << 0 << 0 << "DEC-disp";
        QTest::newRow("hex") << 1 << 1 << "hex_val-disp";
        QTest::newRow("bit pattern") << 2 << 2 << "bin-disp";
        QTest::newRow("enumeration") << 3 << 3 << "enum-disp";
        QTest::newRow("ascii") << 7 << 7 << "ascii-disp";
        QTest::newRow("trouble code") << 8 << 8 << "PCODE-disp";
        QTest::newRow("4 names no kind") << 4 << 0 << "DEC-disp";
        QTest::newRow("6 names no kind") << 6 << 0 << "DEC-disp";
        QTest::newRow("9") << 9 << 0 << "DEC-disp";
        QTest::newRow("-1") << -1 << 0 << "DEC-disp";
        QTest::newRow("J1939 kind of another library") << 1001 << 0 << "DEC-disp";
    }
    void makeInst()
    {
        QFETCH(int, kind);
        QFETCH(int, type);
        QFETCH(QString, desc);
        TDisplayPtr display(TTextDisplay::makeInst(kind, QString()));
        QCOMPARE(display->getDispType(), type);
        QCOMPARE(display->getDesc(), desc);
        // clone must give a new object of the same type, not the same pointer.
        TDisplayPtr copy(display->clone());
        QCOMPARE(copy->getDispType(), type);
        QVERIFY(copy.data() != display.data());
        // Only the enumeration display (type 3) is exempt here; every other kind must report an
        // empty option list.
        if (type != 3)
            QVERIFY(display->getDispOption().isEmpty());
    }

    // Each kind's text for a value handed in directly, with its rounding.
    void valueTexts_data()
    {
        // Rows are a kind, a value handed in as a double, the numeric type it is formatted with,
        // and the exact text. In the bracketed value and in the bit pattern and trouble code
        // forms, halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3, while 1.49 still
        // gives 1.
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("numType");
        QTest::addColumn<QString>("text");
        // Decimal keeps six significant digits in exponent form, so 1234567 becomes 1.23457e+06.
        QTest::newRow("dec six digits") << 0 << 1234567.0 << int(NS_GvxClass::I32) << "1.23457e+06";
        QTest::newRow("dec fraction") << 0 << -2.5 << int(NS_GvxClass::I32) << "-2.5";
        QTest::newRow("hex") << 1 << 255.0 << int(NS_GvxClass::N32) << "0xFF <255>";
        QTest::newRow("hex, half away from zero") << 1 << 2.5 << int(NS_GvxClass::N32) << "0x2 <3>";
        // With a floating numeric type (F64) the hex display shows the number itself instead of a
        // 0x form, still followed by the rounded value in angle brackets.
        QTest::newRow("hex, negative half") << 1 << -2.5 << int(NS_GvxClass::F64) << "-2.5 <-3>";
        QTest::newRow("bin 5") << 2 << 5.0 << int(NS_GvxClass::N32) << "101B";
        QTest::newRow("bin 0") << 2 << 0.0 << int(NS_GvxClass::N32) << "0B";
        QTest::newRow("bin, half away from zero") << 2 << 2.5 << int(NS_GvxClass::N32) << "11B";
        QTest::newRow("bin, 1.49 rounds down") << 2 << 1.49 << int(NS_GvxClass::N32) << "1B";
        // A bit pattern: negative values show their 64-bit two's complement.
        QTest::newRow("bin negative") << 2 << -2.5 << int(NS_GvxClass::I32) << QString(62, '1') + "01B";
        QTest::newRow("ascii letter") << 7 << 65.0 << int(NS_GvxClass::N8) << "'A' <65>";
        // Value 10 is a control character, so no quoted character is shown.
        QTest::newRow("ascii control") << 7 << 10.0 << int(NS_GvxClass::N8) << "NOT CHAR <10>";
        QTest::newRow("ascii, half away from zero") << 7 << 65.5 << int(NS_GvxClass::F64) << "'A' <66>";
        // The top two bits of the 16-bit code pick the letter, as these rows show: 0x0 gives P,
        // 0x4 C, 0x8 B and 0xC U, and the remaining bits are printed as four hex digits, e.g.
        // 0xC1AB gives U01AB.
        QTest::newRow("pcode P") << 8 << double(0x0123) << int(NS_GvxClass::N16) << "P0123";
        QTest::newRow("pcode C") << 8 << double(0x4123) << int(NS_GvxClass::N16) << "C0123";
        QTest::newRow("pcode B") << 8 << double(0x8123) << int(NS_GvxClass::N16) << "B0123";
        QTest::newRow("pcode U") << 8 << double(0xC1AB) << int(NS_GvxClass::N16) << "U01AB";
        // Only the low 16 bits count: 0x3C1AB keeps 0xC1AB and so reads U01AB.
        QTest::newRow("pcode low 16 bits") << 8 << double(0x3C1AB) << int(NS_GvxClass::N32) << "U01AB";
        QTest::newRow("pcode, half away from zero") << 8 << 0x0122 + 0.5 << int(NS_GvxClass::F32) << "P0123";
    }
    void valueTexts()
    {
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(int, numType);
        QFETCH(QString, text);
        TDisplayPtr display(TTextDisplay::makeInst(kind, QString()));
        QCOMPARE(display->dispText(value, static_cast<NS_GvxClass::ENumType>(numType)), text);
    }

    // Through a signal: its physical value, formatted with its numeric type.
    void payloadTexts_data()
    {
        // Rows give a kind, the signal's factor and offset, a one-byte payload and the expected
        // text. Dec: raw 5 x 0.5 + 10 = 12.5. Bin: raw 0x0B is 11, times 0.5 is 5.5, rounded to 6,
        // shown as 110B. Pcode: 0xC1 has neither top bit set, so it reads P00C1.
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("text");
        QTest::newRow("dec") << 0 << 0.5 << 10.0 << QByteArray::fromHex("05") << "12.5";
        QTest::newRow("hex of an unsigned signal") << 1 << 1.0 << 0.0 << QByteArray::fromHex("FF") << "0xFF <255>";
        QTest::newRow("bin of a scaled signal") << 2 << 0.5 << 0.0 << QByteArray::fromHex("0B") << "110B";
        QTest::newRow("ascii") << 7 << 1.0 << 0.0 << QByteArray::fromHex("7A") << "'z' <122>";
        QTest::newRow("pcode") << 8 << 1.0 << 0.0 << QByteArray::fromHex("C1") << "P00C1";
    }
    void payloadTexts()
    {
        QFETCH(int, kind);
        QFETCH(double, factor);
        QFETCH(double, offset);
        QFETCH(QByteArray, payload);
        QFETCH(QString, text);
        // The payload byte is read as an unsigned signal; the last two arguments are the factor
        // and offset from the row.
        const TDataDetail signal = makeDetail(EBO_LSB, BS_UINT, 0, 0, 8, factor, offset);
        TDisplayPtr display(TTextDisplay::makeInst(kind, QString()));
        QCOMPARE(display->dispText(payload, &signal), text);
        // The QVector<unsigned char> overload must give exactly the same text as the QByteArray
        // one.
        QCOMPARE(display->dispText(QVector<unsigned char>(payload.begin(), payload.end()), &signal), text);
    }

    void hexUsesTheSignalsNumericType()
    {
        // A fractional factor shows the value as a float: no hexadecimal form.
        const TDataDetail scaled = makeDetail(EBO_LSB, BS_UINT, 0, 0, 8, 0.5);
        // Raw 5 times factor 0.5 is 2.5; the expected text is built with the F32 formatter rather
        // than a literal, so the test follows that formatter, and the bracket shows 2.5 rounded to
        // 3.
        TTextDisplay_hex_val display;
        const QString text = display.dispText(QByteArray::fromHex("05"), &scaled);
        QCOMPARE(text, NS_GvxClass::TNumType::inst(NS_GvxClass::F32)->fmt2Text(2.5L) + " <3>");
        // Passing the same value directly with F32 must match the text obtained through the
        // signal.
        QCOMPARE(display.dispText(2.5, NS_GvxClass::F32), text);
    }

    void enumLookup_data()
    {
        // Rows give the default text, the value to look up and the expected text. Enum keys are
        // chosen with half to even rounding: 2.5 to 2, 3.5 to 4, -2.5 to -2, unlike the half away
        // from zero of the number displays.
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("entry") << "" << 1.0 << "one";
        QTest::newRow("2.5 uses key 2") << "" << 2.5 << "two";
        QTest::newRow("3.5 uses key 4") << "" << 3.5 << "four";
        QTest::newRow("-2.5 uses key -2") << "" << -2.5 << "minus two";
        QTest::newRow("1.4 uses key 1") << "" << 1.4 << "one";
        QTest::newRow("default text") << "n/a" << 7.0 << "n/a";
        // With no entry and no default text the rounded key is shown as a number; 6.5 rounds to 6
        // under half to even.
        QTest::newRow("key without default text") << "" << 7.0 << "7";
        QTest::newRow("rounded key without default text") << "" << 6.5 << "6";
        // A NaN value has no key, so it falls to the default text.
        QTest::newRow("NaN shows the default text") << "n/a" << qQNaN() << "n/a";
    }
    void enumLookup()
    {
        QFETCH(QString, defaultText);
        QFETCH(double, value);
        QFETCH(QString, text);
        RTable table{{1, "one"}, {2, "two"}, {4, "four"}, {-2, "minus two"}};
        TTextDisplay_enum display(table.entries, false, false, defaultText);
        QCOMPARE(display.dispText(value), text);
        // The numeric type argument must not change the lookup: I8 gives the same text as the
        // plain overload.
        QCOMPARE(display.dispText(value, NS_GvxClass::I8), text);
    }

    void enumRawAsCondition()
    {
        // raw 4 is physical 4 x 0.5 + 10 = 12
        RTable table{{4, "raw four"}, {12, "physical twelve"}};
        const TDataDetail signal = makeDetail(EBO_MSB, BS_UINT, 0, 0, 8, 0.5, 10.0);
        const QByteArray payload = QByteArray::fromHex("04");
        // With rawAsCond true the raw payload value selects the entry; with false the scaled
        // physical value does, so the same byte picks different entries from one table.
        TTextDisplay_enum byRaw(table.entries, true, false, QString());
        TTextDisplay_enum byValue(table.entries, false, false, QString());
        QCOMPARE(byRaw.dispText(payload, &signal), QStringLiteral("raw four"));
        QCOMPARE(byValue.dispText(payload, &signal), QStringLiteral("physical twelve"));
        QCOMPARE(byRaw.dispText(QVector<unsigned char>{4}, &signal), QStringLiteral("raw four"));
        // A value handed in directly is looked up as it is.
        QCOMPARE(byRaw.dispText(12.0, NS_GvxClass::I32), QStringLiteral("physical twelve"));
    }

    void enumOptionsOrder()
    {
        // getDispOption lists entries as "key:text" with the full 64-bit key printed, even though
        // their order comes from the key cut to 32 bits.
        RTable table{{5, "five"}, {-1, "minus one"}, {0x100000000LL, "wide"}, {-7, "minus seven"}};
        TTextDisplay_enum display(table.entries, false, false, QString());
        // 0x100000000 counts as 0 when ordered as a 32-bit number.
        QCOMPARE(display.getDispOption(), (QStringList{"-7:minus seven", "-1:minus one", "4294967296:wide", "5:five"}));
    }

    void textForm_data()
    {
        // Rows give the compact form "[count]<key:text>..." and the entries it must yield, sorted
        // by key; an empty list means the text is rejected and the table stays empty. The rows
        // require the count to match the items, at least two items, and nothing after the last
        // '>', and they accept a '+' sign in count and keys.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("two entries") << "[2]<0:OFF><1:ON>" << QStringList{"0:OFF", "1:ON"};
        QTest::newRow("one entry is too few") << "[1]<0:OFF>" << QStringList();
        QTest::newRow("count differs") << "[3]<0:a><1:b>" << QStringList();
        QTest::newRow("colons and blanks") << "[2]<1:a:b><-5: x >" << QStringList{"-5: x", "1:a:b"};
        QTest::newRow("plus sign in the count") << "[+2]<0:a><+1:b>" << QStringList{"0:a", "1:b"};
        // Both items count toward the two, but the second key 0 replaces the first, leaving one
        // entry.
        QTest::newRow("later key replaces") << "[2]<0:a><0:b>" << QStringList{"0:b"};
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("no count block") << "<0:a><1:b>" << QStringList();
        QTest::newRow("trailing text") << "[2]<0:a><1:b>x" << QStringList();
        QTest::newRow("key not a number") << "[2]<x:a><1:b>" << QStringList();
        // An item may have empty text after the colon.
        QTest::newRow("empty text") << "[2]<0:><1:b>" << QStringList{"0:", "1:b"};
        // The count and the pieces between "><" must agree.
        QTest::newRow("item without key") << "[2]<0:a><b><1:c>" << QStringList();
        QTest::newRow("'<' inside a text") << "[2]<1:a<-5:b>" << QStringList();
        QTest::newRow("'><' inside a text") << "[2]<1:a><x><-5:b>" << QStringList();
        QTest::newRow("three entries") << "[3]<10:ten><20:twenty><-30:minus>"
                                       << QStringList{"-30:minus", "10:ten", "20:twenty"};
    }
    void textForm()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        // The text constructor leaves raw-as-condition and number-on-default off and the number
        // visible, as the checks below require.
        TTextDisplay_enum display(text);
        QCOMPARE(entryTexts(display), entries);
        QVERIFY(!display.getRawAsCond());
        QVERIFY(!display.getNumOnDefault());
        QVERIFY(display.getVslNumber());
        // makeInst with kind 3 passes the same text to the enum display and must give the same
        // table.
        TDisplayPtr made(TTextDisplay::makeInst(3, text));
        QCOMPARE(entryTexts(*made), entries);
    }

    void textFormPatterns()
    {
        // The count pattern takes digits in brackets, so a negative count does not match.
        QVERIFY(TTextDisplay_enum::getRegCount().exactMatch("[12]"));
        QVERIFY(!TTextDisplay_enum::getRegCount().exactMatch("[-1]"));
        QVERIFY(TTextDisplay_enum::getRegDisplay().exactMatch("<-1:x><2:y>"));
        QVERIFY(TTextDisplay_enum::getRegFinal().exactMatch("[2]<-1:x><2:y>"));
        // getRegFinal must hand back one shared object: two calls give the same address.
        QCOMPARE(&TTextDisplay_enum::getRegFinal(), &TTextDisplay_enum::getRegFinal());
    }

    void constructorsCopyTheTable()
    {
        RTable table{{1, "one"}, {2, "two"}};
        TTextDisplay_enum display(table.entries, true, true, QStringLiteral("dflt"));
        // Changing the source entry after construction must not reach the display, showing the
        // table was copied, not shared.
        table.entries.value(1)->text = QStringLiteral("changed");
        QCOMPARE(entryTexts(display), (QStringList{"1:one", "2:two"}));
        QVERIFY(display.getRawAsCond());
        QVERIFY(display.getNumOnDefault());
        QVERIFY(display.getVslNumber());
        QCOMPARE(display.getEnumProperty().defaultText, QStringLiteral("dflt"));

        REnumProperty property;
        property.entries.insert(3, new RValData(3, QStringLiteral("three")));
        property.defaultText = QStringLiteral("none");
        property.name = QStringLiteral("gear");
        // Built from a property, the display copies its entries and default text but sets both
        // flags off and the number visible.
        TTextDisplay_enum fromProperty(property);
        property.entries.value(3)->text = QStringLiteral("changed");
        QCOMPARE(entryTexts(fromProperty), QStringList{"3:three"});
        QCOMPARE(fromProperty.getEnumProperty().defaultText, QStringLiteral("none"));
        QVERIFY(!fromProperty.getRawAsCond());
        QVERIFY(!fromProperty.getNumOnDefault());
        QVERIFY(fromProperty.getVslNumber());
    }

    // The moving constructor takes the entries themselves and frees them
    // (the sanitizer build's leak check sees each freed once).
    void constructorTakesTheTable()
    {
        // This hash is not owned by an RTable: the display takes the pointers and frees them, so
        // freeing them here as well would free them twice.
        QHash<long long, RValData*> entries{{1, new RValData(1, QStringLiteral("one"))},
                                            {-2, new RValData(-2, QStringLiteral("minus two"))}};
        RValData const* one = entries.value(1);
        TTextDisplay_enum display(std::move(entries), false, true, QStringLiteral("dflt"));
        // After the move the source hash is empty and the display holds the very same RValData
        // pointer, so nothing was copied.
        QVERIFY(entries.isEmpty());
        QCOMPARE(display.getEnumProperty().entries.value(1), one);
        QCOMPARE(entryTexts(display), (QStringList{"-2:minus two", "1:one"}));
        QCOMPARE(display.dispText(-2.0), QStringLiteral("minus two"));
        QVERIFY(!display.getRawAsCond());
        QVERIFY(display.getNumOnDefault());
        QCOMPARE(display.getEnumProperty().defaultText, QStringLiteral("dflt"));
    }

    void enumClone()
    {
        RTable table{{1, "one"}, {2, "two"}};
        TTextDisplay_enum display(table.entries, true, true, QStringLiteral("dflt"));
        // Turning off the number display before cloning checks that clone carries this flag too,
        // not only the constructor arguments.
        display.setVslNumber(false);
        TDisplayPtr copy(display.clone());
        auto const& e = static_cast<TTextDisplay_enum const&>(*copy);
        QCOMPARE(entryTexts(e), (QStringList{"1:one", "2:two"}));
        // Different entry pointers in the clone show it made new entries rather than sharing them.
        QVERIFY(e.getEnumProperty().entries.value(1) != display.getEnumProperty().entries.value(1));
        QVERIFY(e.getRawAsCond());
        QVERIFY(e.getNumOnDefault());
        QVERIFY(!e.getVslNumber());
        // Key 9 is not in the table, so the clone's copied default text appears.
        QCOMPARE(e.dispText(9.0), QStringLiteral("dflt"));
    }

    void rvalData()
    {
        // A key beyond the 32-bit range, stored with the I64 numeric type.
        const RValData entry(-9000000000LL, QStringLiteral("far"));
        QCOMPARE(int(entry.val.getNumType()), int(NS_GvxClass::I64));
        QCOMPARE(entry.val.value_i64(), -9000000000LL);
        // A default-built entry holds zero and empty text.
        RValData other;
        QCOMPARE(other.val.value_i64(), 0LL);
        QVERIFY(other.text.isEmpty());
        other = entry;
        QCOMPARE(other.val.value_i64(), -9000000000LL);
        QCOMPARE(other.text, QStringLiteral("far"));
        const RValData typed(NS_GvxClass::TFmtVal(NS_GvxClass::N8, 200), QStringLiteral("byte"));
        // Copy construction keeps the N8 numeric type of the source value.
        QCOMPARE(int(RValData(typed).val.getNumType()), int(NS_GvxClass::N8));
    }

    void enumPropertyValue()
    {
        REnumProperty property;
        // A property counts as non-empty once either its name or its default text is set, even
        // with no entries.
        QVERIFY(property.isEmpty());
        property.name = QStringLiteral("only a name");
        QVERIFY(!property.isEmpty());
        property.name.clear();
        property.defaultText = QStringLiteral("x");
        QVERIFY(!property.isEmpty());

        property.name = QStringLiteral("gear");
        property.entries.insert(1, new RValData(1, QStringLiteral("one")));
        property.entries.insert(2, new RValData(2, QStringLiteral("two")));
        REnumProperty copy(property);
        // Changing the copy's entry leaves the original unchanged, so copying makes new entries.
        copy.entries.value(1)->text = QStringLiteral("changed");
        QCOMPARE(entryTexts(property.entries), (QStringList{"1:one", "2:two"}));

        REnumProperty assigned;
        assigned.entries.insert(9, new RValData(9, QStringLiteral("old")));
        // Assignment drops the old entry 9 and takes all entries, the name and the default text
        // from the source.
        assigned = property;
        QCOMPARE(entryTexts(assigned.entries), (QStringList{"1:one", "2:two"}));
        QCOMPARE(assigned.name, QStringLiteral("gear"));
        QCOMPARE(assigned.defaultText, QStringLiteral("x"));

        REnumProperty& self = assigned;
        // Self-assignment through a reference must keep every entry and field intact.
        assigned = self;
        QCOMPARE(entryTexts(assigned.entries), (QStringList{"1:one", "2:two"}));
        QCOMPARE(assigned.name, QStringLiteral("gear"));
        QCOMPARE(assigned.defaultText, QStringLiteral("x"));
    }

    // The holder opens "text_display"; the display writes into it.
    void enumXmlRoundTrip()
    {
        // The wide key 0x7FFFFFFFFF, 549755813887, checks that saving and loading keep keys beyond
        // 32 bits.
        RTable table{{-3, "minus three"}, {0, "zero"}, {0x7FFFFFFFFFLL, "wide"}};
        TTextDisplay_enum display(table.entries, true, true, QStringLiteral("unknown"));
        display.setVslNumber(false);
        TXmlWriter writer(QStringLiteral("signal"));
        writer.entry(QStringLiteral("text_display"));
        // The holder stores the display type as an attribute so the loader can pick the display
        // kind with makeInst before calling load.
        writer.setAttr(QStringLiteral("type"), display.getDispType());
        display.save(writer);
        writer.exit();

        TXmlLoader loader(savedText(writer));
        QVERIFY(loader.entry(QStringLiteral("text_display"), TXmlLoader::HINT_SILENT));
        TDisplayPtr loaded(
            TTextDisplay::makeInst(loader.getAttr(QStringLiteral("type"), QString()).toInt(), QString()));
        // load must restore the table, the default text and all three flags that save wrote.
        loaded->load(loader);
        auto const& e = static_cast<TTextDisplay_enum const&>(*loaded);
        QCOMPARE(entryTexts(e), (QStringList{"-3:minus three", "0:zero", "549755813887:wide"}));
        QCOMPARE(e.getEnumProperty().defaultText, QStringLiteral("unknown"));
        QVERIFY(e.getRawAsCond());
        QVERIFY(e.getNumOnDefault());
        QVERIFY(!e.getVslNumber());
    }

    void enumXmlLoadRules()
    {
        // Two children with the same key: the first one read stays. d_1 is
        // missing and is skipped; the defaults fill missing attributes.
        TXmlWriter writer(QStringLiteral("signal"));
        writer.entry(QStringLiteral("text_display"));
        writer.setAttr(QStringLiteral("count"), 4);
        const RValData first(5, QStringLiteral("first"));
        const RValData second(5, QStringLiteral("second"));
        const RValData other(6, QStringLiteral("other"));
        // index goes 0, then jumps from 1 to 2, then 3, so the three entries land in d_0, d_2 and
        // d_3 under a count of 4.
        int index = 0;
        for (RValData const* entry : {&first, &second, &other}) {
            if (index == 1)
                ++index;
            writer.entry(QStringLiteral("d_%1").arg(index++));
            writer.setAttr(QStringLiteral("text"), entry->text);
            entry->val.save(writer, QStringLiteral("val"));
            writer.exit();
        }
        writer.exit();

        TXmlLoader loader(savedText(writer));
        QVERIFY(loader.entry(QStringLiteral("text_display"), TXmlLoader::HINT_SILENT));
        // The display already holds keys 1 and 5; loading keeps both, so the loaded "first" for
        // key 5 does not replace "already", and only key 6 is added.
        TTextDisplay_enum display(QStringLiteral("[2]<1:kept><5:already>"));
        // Switched off so the check after load shows that load resets it to true.
        display.setVslNumber(false);
        display.load(loader);
        QCOMPARE(entryTexts(display), (QStringList{"1:kept", "5:already", "6:other"}));
        QVERIFY(display.getEnumProperty().defaultText.isEmpty());
        QVERIFY(!display.getRawAsCond());
        QVERIFY(!display.getNumOnDefault());
        QVERIFY(display.getVslNumber());

        TXmlLoader again(savedText(writer));
        QVERIFY(again.entry(QStringLiteral("text_display"), TXmlLoader::HINT_SILENT));
        // An empty text gives an empty table, so here the first child read, d_0 with "first",
        // takes key 5 and d_2 is ignored.
        TTextDisplay_enum fresh(QString{});
        fresh.load(again);
        QCOMPARE(entryTexts(fresh), (QStringList{"5:first", "6:other"}));
    }

    void enumPropertyXml()
    {
        REnumProperty property;
        property.name = QStringLiteral("gear");
        property.defaultText = QStringLiteral("?");
        property.entries.insert(1, new RValData(1, QStringLiteral("one")));
        property.entries.insert(-2, new RValData(-2, QStringLiteral("minus two")));
        TXmlWriter writer(QStringLiteral("doc"));
        // Each entry is written as an xsi_ child of enum_a, which the search for "<xsi_1 "
        // confirms.
        property.save(writer, QStringLiteral("enum_a"));
        const QString text = savedText(writer);
        QVERIFY2(text.contains(QStringLiteral("<xsi_1 ")), qPrintable(text));

        TXmlLoader loader(text);
        REnumProperty loaded;
        loaded.load(loader, QStringLiteral("enum_a"));
        QCOMPARE(loaded.name, QStringLiteral("gear"));
        QCOMPARE(loaded.defaultText, QStringLiteral("?"));
        QCOMPARE(entryTexts(loaded.entries), (QStringList{"-2:minus two", "1:one"}));

        // A missing element changes nothing; the loader stays where it was.
        loaded.load(loader, QStringLiteral("enum_b"));
        QCOMPARE(loaded.name, QStringLiteral("gear"));
        QCOMPARE(entryTexts(loaded.entries), (QStringList{"-2:minus two", "1:one"}));
        // The failed lookup of enum_b must not move the loader, so enum_a can still be entered
        // afterwards.
        QVERIFY(loader.entry(QStringLiteral("enum_a"), TXmlLoader::HINT_SILENT));
    }

    // A damaged count in a file loads what is there at once.
    void enumXmlHugeCount()
    {
        // Both elements claim 2147483647 children but hold one; each load must stop with the one
        // entry present.
        const QString text = QStringLiteral("<doc><enum_a count=\"2147483647\"><xsi_0 text=\"one\"><key type=\"0\" "
                                            "format=\"0\">1</key></xsi_0></enum_a>"
                                            "<text_display count=\"2147483647\"><d_0 text=\"two\"><val type=\"0\" "
                                            "format=\"0\">2</val></d_0></text_display></doc>");
        TXmlLoader loader(text);
        REnumProperty property;
        property.load(loader, QStringLiteral("enum_a"));
        QCOMPARE(property.entries.size(), 1);
        QVERIFY(loader.entry(QStringLiteral("text_display"), TXmlLoader::HINT_SILENT));
        TTextDisplay_enum display(QString{});
        display.load(loader);
        QCOMPARE(display.getEnumProperty().entries.size(), 1);

        // One item at the end of the forged count: no walk over the
        // indices before it.
        TXmlLoader farOut(QStringLiteral(
            "<doc><enum_a count=\"2147483647\"><xsi_2147483646 text=\"far\"><key type=\"0\" format=\"0\">3</key>"
            "</xsi_2147483646></enum_a><text_display count=\"2147483647\"><d_2147483646 text=\"far\"><val type=\"0\" "
            "format=\"0\">3</val></d_2147483646></text_display></doc>"));
        // The single child sits at index 2147483646, the last below the claimed count, and must
        // still be found.
        REnumProperty far;
        far.load(farOut, QStringLiteral("enum_a"));
        QCOMPARE(entryTexts(far.entries), QStringList{"3:far"});
        QVERIFY(farOut.entry(QStringLiteral("text_display"), TXmlLoader::HINT_SILENT));
        TTextDisplay_enum farDisplay(QString{});
        farDisplay.load(farOut);
        QCOMPARE(farDisplay.getEnumProperty().entries.size(), 1);
    }

    void enumPropertyXmlLastKeyWins()
    {
        TXmlWriter writer(QStringLiteral("doc"));
        writer.entry(QStringLiteral("enum_a"));
        writer.setAttr(QStringLiteral("count"), 2);
        int index = 0;
        for (const char* text : {"first", "second"}) {
            // Both children are written with key 4 under successive indices 0 and 1.
            writer.entry(index++);
            writer.setAttr(QStringLiteral("text"), text);
            RValData(4, QString()).val.save(writer, QStringLiteral("key"));
            writer.exit();
        }
        writer.exit();
        TXmlLoader loader(savedText(writer));
        REnumProperty property;
        property.name = QStringLiteral("kept");
        property.entries.insert(4, new RValData(4, QStringLiteral("old")));
        // REnumProperty::load lets a later child replace an earlier or existing entry with the
        // same key, so "second" replaces both "first" and "old", unlike TTextDisplay_enum::load
        // where the first one read stays. No name is written, so the name stays "kept".
        property.load(loader, QStringLiteral("enum_a"));
        QCOMPARE(entryTexts(property.entries), QStringList{"4:second"});
        QCOMPARE(property.name, QStringLiteral("kept"));
    }

    void plainDisplaysSaveNothing()
    {
        // Kinds 0, 1, 2, 7 and 8 write nothing, so the text_display element must come out empty
        // and self-closed.
        for (int kind : {0, 1, 2, 7, 8}) {
            TDisplayPtr display(TTextDisplay::makeInst(kind, QString()));
            TXmlWriter writer(QStringLiteral("signal"));
            writer.entry(QStringLiteral("text_display"));
            display->save(writer);
            writer.exit();
            QVERIFY2(savedText(writer).contains(QStringLiteral("<text_display/>")), qPrintable(savedText(writer)));
        }
    }

    void lineEditor()
    {
        QWidget parent;
        TTextDisplay_dec display;
        // The decimal display edits with a QLineEdit parented to the given widget.
        QWidget* editor = display.createEditor(&parent);
        auto* edit = qobject_cast<QLineEdit*>(editor);
        QVERIFY(edit);
        QCOMPARE(editor->parent(), &parent);
        display.setEditorData(QVariant(12.5), editor, nullptr);
        QCOMPARE(edit->text(), QStringLiteral("12.5"));
        // Blanks around the typed text are trimmed, and the value comes back as a QString, not a
        // number.
        edit->setText(QStringLiteral("  7 "));
        const QVariant back = display.getEditorData(editor, nullptr);
        QCOMPARE(back.userType(), int(QMetaType::QString));
        QCOMPARE(back.toString(), QStringLiteral("7"));
    }

    void hexEditor_data()
    {
        // Rows give a kind, the value handed to setEditorData and the line edit text. Hex, bit
        // pattern and trouble code all show uppercase 0x hex, even from a double (171.0 gives
        // 0xAB) or a full 64-bit unsigned value; ASCII shows plain decimal.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("hex 255") << 1 << QVariant(255) << "0xFF";
        QTest::newRow("hex 0") << 1 << QVariant(0) << "0x0";
        QTest::newRow("bin from double") << 2 << QVariant(171.0) << "0xAB";
        QTest::newRow("pcode 64 bits") << 8 << QVariant(Q_UINT64_C(0xFEDCBA9876543210)) << "0xFEDCBA9876543210";
        QTest::newRow("ascii uses plain text") << 7 << QVariant(65) << "65";
    }
    void hexEditor()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QWidget parent;
        TDisplayPtr display(TTextDisplay::makeInst(kind, QString()));
        QWidget* editor = display->createEditor(&parent);
        display->setEditorData(value, editor, nullptr);
        QCOMPARE(qobject_cast<QLineEdit*>(editor)->text(), text);
    }

    void comboEditor_data()
    {
        // Rows give raw-as-condition, the physical value passed in, the expected combo index and
        // the value read back; items sort as -3, 0, 1. By value, 0.5 rounds half to even to key 0
        // at index 1 and 7.0 matches nothing, so index 0 and its key -3 come back. By raw, (10.5 -
        // 10) / 0.5 = 1 picks index 2 and reads back as 10.5; (8.5 - 10) / 0.5 = -3 picks index 0.
        QTest::addColumn<bool>("rawAsCond");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("current");
        QTest::addColumn<double>("back");
        QTest::newRow("by value") << false << 1.0 << 2 << 1.0;
        QTest::newRow("by value, half to even") << false << 0.5 << 1 << 0.0;
        QTest::newRow("no entry selects the first") << false << 7.0 << 0 << -3.0;
        // physical = raw x 0.5 + 10
        QTest::newRow("by raw value") << true << 10.5 << 2 << 10.5;
        QTest::newRow("by raw value, negative") << true << 8.5 << 0 << 8.5;
    }
    void comboEditor()
    {
        QFETCH(bool, rawAsCond);
        QFETCH(double, value);
        QFETCH(int, current);
        QFETCH(double, back);
        RTable table{{0, "OFF"}, {1, "ON"}, {-3, "neg"}};
        TTextDisplay_enum display(table.entries, rawAsCond, false, QString());
        // A signed signal so the raw value -3 is reachable, with factor 0.5 and offset 10.
        const TDataDetail signal = makeDetail(EBO_LSB, BS_SINT, 0, 0, 8, 0.5, 10.0);
        QWidget parent;
        QWidget* editor = display.createEditor(&parent);
        auto* combo = qobject_cast<QComboBox*>(editor);
        QVERIFY(combo);
        QCOMPARE(editor->parent(), &parent);
        display.setEditorData(QVariant(value), editor, &signal);
        display.setEditorData(QVariant(value), editor, &signal); // a second call does not add items
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QStringLiteral("-3:neg"));
        QCOMPARE(combo->itemText(1), QStringLiteral("0:OFF"));
        QCOMPARE(combo->itemText(2), QStringLiteral("1:ON"));
        // Each item stores its key as an int under Qt::UserRole, which is role 256.
        QCOMPARE(combo->itemData(0, Qt::UserRole).userType(), int(QMetaType::Int));
        QCOMPARE(combo->itemData(0, 256).toInt(), -3);
        QCOMPARE(combo->currentIndex(), current);
        const QVariant result = display.getEditorData(editor, &signal);
        // The result is a double: the key in value mode, the physical value rebuilt from the raw
        // key in raw mode.
        QCOMPARE(result.userType(), int(QMetaType::Double));
        QCOMPARE(result.toDouble(), back);
    }

    void comboEditorWithoutEntries()
    {
        // Without entries the combo stays empty: no item is selected, and getEditorData returns an
        // invalid QVariant instead of a number.
        TTextDisplay_enum display{QString()};
        QWidget parent;
        QWidget* editor = display.createEditor(&parent);
        display.setEditorData(QVariant(1.0), editor, nullptr);
        QCOMPARE(qobject_cast<QComboBox*>(editor)->currentIndex(), -1);
        QVERIFY(!display.getEditorData(editor, nullptr).isValid());
    }
};

QTEST_MAIN(TestTextDisplay)
#include "tst_textdisplay.moc"
