// The OBD client record in the project file and the network options
// dialog. Runs as a program of kind 8, whose hardware has four CAN channels.

#include "views/obdclientdata.h"

#include <quillon/xmlio.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "mainwndfixture.h"

using NS_Brastel::N_OBDClient::ROBDClientData;
using NS_Brastel::N_OBDClient::ROBDClientTask;
using NS_Brastel::N_OBDClient::TNetoptDialog;

namespace {

struct RTaskText
{
    int sid;
    bool usefid;
    bool rspwant;
    QByteArray optval;
    QString comment;
};

RTaskText textOf(ROBDClientTask const* task)
{
    return {task->sid, task->usefid, task->rspwant, task->optval, task->comment};
}

bool operator==(RTaskText const& a, RTaskText const& b)
{
    return a.sid == b.sid && a.usefid == b.usefid && a.rspwant == b.rspwant && a.optval == b.optval &&
           a.comment == b.comment;
}

} // namespace

namespace QTest {
// Lets QTest print both sides when a comparison fails: sid, usefid and rspwant in order, then the
// option bytes as space-separated hex and the comment in quotes. The buffer comes from qstrdup
// because QTest frees it with delete[].
template <>
char* toString(RTaskText const& task)
{
    return qstrdup(QStringLiteral("{%1 %2 %3 [%4] '%5'}")
                       .arg(task.sid)
                       .arg(task.usefid)
                       .arg(task.rspwant)
                       .arg(QString::fromLatin1(task.optval.toHex(' ')), task.comment)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

// Registers the record and its list as meta-types, which QTest::addColumn and QFETCH need for the
// data-driven load test.
Q_DECLARE_METATYPE(RTaskText)
Q_DECLARE_METATYPE(QList<RTaskText>)

namespace {

// The section as the shell writes it: the element, then the record inside.
QByteArray sectionOf(ROBDClientData const& data, QList<QByteArray>& blobs)
{
    // The record writes itself inside an obdclient element under a BRASTEL root and appends each
    // task's option bytes to blobs. The indexes it writes into the XML therefore count on from
    // however many blobs the list already holds.
    NS_UTLib::TXmlWriter writer(QStringLiteral("BRASTEL"));
    writer.entry(QStringLiteral("obdclient"));
    data.save(writer, blobs);
    writer.exit();
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

// The loader enters the obdclient element before the record reads from it. A failed QVERIFY here
// returns from this helper only, and the calling test then goes on to its own comparisons.
void loadSection(ROBDClientData& data, QByteArray const& xml, QList<QByteArray> const& blobs)
{
    NS_UTLib::TXmlLoader loader(xml);
    QVERIFY(loader.isValid());
    QVERIFY(loader.entry(QStringLiteral("obdclient"), NS_UTLib::TXmlLoader::HINT_SILENT));
    data.load(loader, blobs);
}

// Builds a new heap task from expected values, keeping only the low byte of sid. Callers append
// the pointer to a record's tsklist.
ROBDClientTask* taskOf(RTaskText const& text)
{
    auto* task = new ROBDClientTask;
    task->sid = quint8(text.sid);
    task->usefid = text.usefid;
    task->rspwant = text.rspwant;
    task->optval = text.optval;
    task->comment = text.comment;
    return task;
}

// Keeps tsklist order, so a comparison also checks the order in which tasks were loaded.
QList<RTaskText> textsOf(ROBDClientData const& data)
{
    QList<RTaskText> texts;
    for (ROBDClientTask const* task : data.tsklist)
        texts << textOf(task);
    return texts;
}

QPushButton* okButton(TNetoptDialog& dialog)
{
    return dialog.buttonBox->button(QDialogButtonBox::Ok);
}

// Item texts in index order, so a comparison also checks which index each channel or format sits
// at.
QStringList itemsOf(QComboBox const* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The fields a default-constructed task holds. Load also gives these to an item slot that the
// count covers but the section lacks.
const RTaskText kNewTask{0x01, false, true, QByteArray::fromHex("002040"), QString()};
// What load gives an item element with no attributes: sid 0 and a response wanted. This differs
// from the constructor's sid 1 and option bytes.
const RTaskText kLoadDefaults{0, false, true, QByteArray(), QString()};

} // namespace

class TstOBDClientData : public QObject
{
    Q_OBJECT

private slots:
    // Clears the collected error messages, so each test sees only the messages its own steps
    // raised.
    void init() { testApp()->errors.clear(); }

    void defaults();
    void roundTrip();
    void load_data();
    void load();
    void loadAppends();
    void dialogShows_data();
    void dialogShows();
    void dialogAccepts_data();
    void dialogAccepts();
    void dialogCancel();
    void formatSwitchKeepsTexts();
};

void TstOBDClientData::defaults()
{
    ROBDClientData data;
    QCOMPARE(data.channel, 0);
    // The defaults are 29-bit ids with extended format on. The host and device ids differ only in
    // their last two bytes swapped, 00F1 against F100.
    QCOMPARE(data.hstid, 0x18DA00F1u);
    QCOMPARE(data.devid, 0x18DAF100u);
    QVERIFY(data.format);
    QVERIFY(data.tsklist.isEmpty());
    ROBDClientTask task;
    QCOMPARE(textOf(&task), kNewTask);
    // A copy owns its own bytes.
    ROBDClientTask copy(task);
    // Writing through operator[] must detach the copy's bytes, so the original still holds 00 20
    // 40.
    copy.optval[0] = 0x7F;
    QCOMPARE(task.optval, QByteArray::fromHex("002040"));
}

// Three tasks, one without option bytes, come back in order; the blob
// indexes follow the blobs of the sections written before.
void TstOBDClientData::roundTrip()
{
    // The first comment holds XML special characters, so the round trip also checks escaping. The
    // second task has no option bytes.
    QList<RTaskText> const tasks = {
        {0x01, false, true, QByteArray::fromHex("002040"), QStringLiteral("supported <pids> & \"more\"")},
        {0x22, true, false, QByteArray(), QString()},
        {0xFF, false, true, QByteArray::fromHex("0902"), QStringLiteral("vin")},
    };
    ROBDClientData data;
    data.channel = 1;
    data.hstid = 0x7E0;
    data.devid = 0x7E8;
    data.format = false;
    for (RTaskText const& task : tasks)
        data.tsklist << taskOf(task);
    // One blob stands for an earlier section, so this record's blob indexes start at 1.
    QList<QByteArray> blobs{QByteArray("before")};
    QByteArray const xml = sectionOf(data, blobs);
    // One earlier blob plus one per task gives 4, so the task without option bytes still adds a
    // blob.
    QCOMPARE(blobs.size(), 4);
    {
        NS_UTLib::TXmlLoader loader(xml);
        QVERIFY(loader.entry(QStringLiteral("obdclient"), NS_UTLib::TXmlLoader::HINT_SILENT));
        QStringList attrs;
        for (char const* name : {"channel", "hstid", "devid", "format"})
            attrs << loader.getAttr(QString::fromLatin1(name), QString());
        // Attributes are written in decimal: 0x7E0 is 2016, 0x7E8 is 2024, and format false is 0.
        QCOMPARE(attrs, (QStringList{"1", "2016", "2024", "0"}));
        QVERIFY(loader.entry(QStringLiteral("tsklist"), NS_UTLib::TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr(QStringLiteral("count"), QString()), QString("3"));
        // Item 1 is the second task, with sid 0x22 written as 34. Its bytes sit at blob index 2,
        // after the earlier blob and the first task's.
        QVERIFY(loader.entry(1, NS_UTLib::TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr(QStringLiteral("sid"), QString()), QString("34"));
        QCOMPARE(loader.getAttr(QStringLiteral("__optval_binres_index__"), QString()), QString("2"));
    }

    ROBDClientData back;
    loadSection(back, xml, blobs);
    QCOMPARE(back.channel, 1);
    QCOMPARE(back.hstid, 0x7E0u);
    QCOMPARE(back.devid, 0x7E8u);
    QVERIFY(!back.format);
    QCOMPARE(textsOf(back), tasks);
}

void TstOBDClientData::load_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QList<RTaskText>>("tasks");
    // The single blob every row can point to, at index 0.
    QList<QByteArray> const blobs{QByteArray::fromHex("0102")};
    QTest::newRow("no rspwant: wanted")
        << QByteArray(R"(<tsklist count="1"><xsi_0 sid="3" usefid="0" __optval_binres_index__="0"/></tsklist>)")
        << QList<RTaskText>{{3, false, true, QByteArray::fromHex("0102"), QString()}};
    QTest::newRow("item without attributes: load defaults")
        << QByteArray(R"(<tsklist count="1"><xsi_0/></tsklist>)") << QList<RTaskText>{kLoadDefaults};
    // Items are matched by the index in their element name. With count 3 and only xsi_2 present,
    // slots 0 and 1 keep the constructor's values.
    QTest::newRow("missing items: new-task defaults")
        << QByteArray(R"(<tsklist count="3"><xsi_2 sid="9" rspwant="0"/></tsklist>)")
        << QList<RTaskText>{kNewTask, kNewTask, {9, false, false, QByteArray(), QString()}};
    // Only the items present are read, not two billion slots.
    QTest::newRow("huge count: the items present")
        << QByteArray(R"(<tsklist count="2000000000"><xsi_0 sid="1"/></tsklist>)")
        << QList<RTaskText>{{1, false, true, QByteArray(), QString()}};
    // Items past the count are ignored.
    QTest::newRow("count below the items: the count")
        << QByteArray(R"(<tsklist count="1"><xsi_0 sid="1"/><xsi_1 sid="2"/></tsklist>)")
        << QList<RTaskText>{{1, false, true, QByteArray(), QString()}};
    // A count that does not parse reads as zero tasks.
    QTest::newRow("count not a number") << QByteArray(R"(<tsklist count="many"><xsi_0 sid="1"/></tsklist>)")
                                        << QList<RTaskText>{};
    // An index outside the blob list gives empty option bytes instead of failing the load.
    QTest::newRow("blob index past the list")
        << QByteArray(R"(<tsklist count="1"><xsi_0 sid="1" __optval_binres_index__="7"/></tsklist>)")
        << QList<RTaskText>{{1, false, true, QByteArray(), QString()}};
    // 258 is 0x102, so the stored byte is 2.
    QTest::newRow("sid beyond a byte: low 8 bits") << QByteArray(R"(<tsklist count="1"><xsi_0 sid="258"/></tsklist>)")
                                                   << QList<RTaskText>{{2, false, true, QByteArray(), QString()}};
    // With no tsklist element the record loads no tasks.
    QTest::newRow("no tsklist") << QByteArray() << QList<RTaskText>{};
}

void TstOBDClientData::load()
{
    QFETCH(QByteArray, section);
    QFETCH(QList<RTaskText>, tasks);
    ROBDClientData data;
    // The obdclient element carries no attributes here, which exposes the fallback values checked
    // below.
    loadSection(data, "<BRASTEL><obdclient>" + section + "</obdclient></BRASTEL>", {QByteArray::fromHex("0102")});
    // Attributes missing from the section read as zero and standard.
    QCOMPARE(data.channel, 0);
    QCOMPARE(data.hstid, 0u);
    QCOMPARE(data.devid, 0u);
    // A missing format reads as standard, though a new record starts extended.
    QVERIFY(!data.format);
    QCOMPARE(textsOf(data), tasks);
}

void TstOBDClientData::loadAppends()
{
    ROBDClientData data;
    data.tsklist << taskOf({0x10, false, true, QByteArray(), QStringLiteral("held")});
    // Loading adds to the tasks already held instead of replacing them, and format="1" turns
    // extended on.
    loadSection(data,
                R"(<BRASTEL><obdclient format="1"><tsklist count="1"><xsi_0 sid="1"/></tsklist></obdclient></BRASTEL>)",
                {});
    QCOMPARE(data.tsklist.size(), 2);
    QCOMPARE(data.tsklist.at(0)->comment, QString("held"));
    QVERIFY(data.format);
}

void TstOBDClientData::dialogShows_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("format");
    QTest::addColumn<int>("shownChannel");
    QTest::addColumn<QString>("hstText");
    QTest::addColumn<QString>("devText");
    // Standard ids show as short hex and extended ids with eight hex digits. Channel 5 and channel
    // -1 fall back to the last and the first of the four channels.
    QTest::newRow("defaults") << 0 << true << 0 << "0x18DA00F1"
                              << "0x18DAF100";
    QTest::newRow("standard") << 1 << false << 1 << "0x7E0"
                              << "0x7E8";
    QTest::newRow("CAN4 stays CAN4") << 3 << true << 3 << "0x000007E0"
                                     << "0x000007E8";
    QTest::newRow("channel 5: the last") << 5 << true << 3 << "0x000007E0"
                                         << "0x000007E8";
    QTest::newRow("channel -1: the first") << -1 << true << 0 << "0x000007E0"
                                           << "0x000007E8";
}

// The dialog shows the record; the channels are those of the hardware.
void TstOBDClientData::dialogShows()
{
    QFETCH(int, channel);
    QFETCH(bool, format);
    QFETCH(int, shownChannel);
    ROBDClientData data;
    // Only the defaults row keeps the 29-bit default ids; every other row uses the standard pair
    // 0x7E0 and 0x7E8.
    if (channel != 0 || !format) {
        data.hstid = 0x7E0;
        data.devid = 0x7E8;
    }
    data.channel = channel;
    data.format = format;
    TNetoptDialog dialog(&data, nullptr);
    QCOMPARE(dialog.windowTitle(), QString("OBD Client Netopt dialog"));
    QCOMPARE(itemsOf(dialog.m_pCBChannel), (QStringList{"CAN1", "CAN2", "CAN3", "CAN4"}));
    // Format index 0 is standard and index 1 is extended, matching format false and true.
    QCOMPARE(itemsOf(dialog.m_pCBFormat), (QStringList{"st", "ex"}));
    QCOMPARE(dialog.m_pCBChannel->currentIndex(), shownChannel);
    QCOMPARE(dialog.m_pCBFormat->currentIndex(), format ? 1 : 0);
    QTEST(dialog.m_pLEHstAddr->text(), "hstText");
    QTEST(dialog.m_pLEDevAddr->text(), "devText");

    // OK stores the channel shown.
    dialog.show();
    QTest::mouseClick(okButton(dialog), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // OK writes back the clamped channel, so 5 becomes 3 and -1 becomes 0.
    QCOMPARE(data.channel, shownChannel);
}

void TstOBDClientData::dialogAccepts_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("hstText");
    QTest::addColumn<QString>("devText");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::addColumn<quint32>("hstid");
    QTest::addColumn<quint32>("devid");
    // Texts are trimmed and read as hex with 0x or as decimal. The standard limit is 2047 (0x7FF)
    // and the extended limit is 536870911 (0x1FFFFFFF).
    QTest::newRow("standard 0x7E0 / 0x7E8") << 0 << " 0x7E0 "
                                            << "0x7E8"
                                            << "" << 2016u << 2024u;
    QTest::newRow("decimal") << 0 << "2016"
                             << "2024"
                             << "" << 2016u << 2024u;
    QTest::newRow("extended limit") << 1 << "0x1FFFFFFF"
                                    << "0"
                                    << "" << 0x1FFFFFFFu << 0u;
    QTest::newRow("standard keeps extended ids: refused") << 0 << "0x18DA00F1"
                                                          << "0x18DAF100"
                                                          << "Data must be 0~2047!" << 0u << 0u;
    QTest::newRow("extended past 29 bits") << 1 << "0x20000000"
                                           << "0x1"
                                           << "Data must be 0~536870911!" << 0u << 0u;
    // The host id is checked first, so the junk device text raises no second message.
    QTest::newRow("host first") << 0 << "0x800"
                                << "junk"
                                << "Data must be 0~2047!" << 0u << 0u;
    // A valid host id still needs a valid device id.
    QTest::newRow("device too") << 0 << "0x7E0"
                                << "0x800"
                                << "Data must be 0~2047!" << 0u << 0u;
}

void TstOBDClientData::dialogAccepts()
{
    QFETCH(int, format);
    QFETCH(QString, error);
    ROBDClientData data;
    // Channel 2 differs from the index chosen below, so the test can see that a refused OK leaves
    // it alone.
    data.channel = 2;
    TNetoptDialog dialog(&data, nullptr);
    dialog.show();
    dialog.m_pCBFormat->setCurrentIndex(format);
    dialog.m_pCBChannel->setCurrentIndex(1);
    QFETCH(QString, hstText);
    QFETCH(QString, devText);
    dialog.m_pLEHstAddr->setText(hstText);
    dialog.m_pLEDevAddr->setText(devText);
    QTest::mouseClick(okButton(dialog), Qt::LeftButton);
    // A refused OK leaves the dialog open and the whole record as constructed, with no field
    // partly updated.
    if (!error.isEmpty()) {
        QCOMPARE(testApp()->errors, QStringList{error});
        QVERIFY(dialog.isVisible());
        QCOMPARE(data.channel, 2);
        QCOMPARE(data.hstid, 0x18DA00F1u);
        QCOMPARE(data.devid, 0x18DAF100u);
        QVERIFY(data.format);
        return;
    }
    QVERIFY(testApp()->errors.isEmpty());
    QVERIFY(!dialog.isVisible());
    QTEST(data.hstid, "hstid");
    QTEST(data.devid, "devid");
    // Format index 1 stores extended, and the channel stored is the shown index 1.
    QCOMPARE(data.format, format == 1);
    QCOMPARE(data.channel, 1);
}

void TstOBDClientData::dialogCancel()
{
    ROBDClientData data;
    TNetoptDialog dialog(&data, nullptr);
    dialog.show();
    dialog.m_pCBChannel->setCurrentIndex(1);
    dialog.m_pLEHstAddr->setText("0x1");
    // Cancel discards the edited channel and host text.
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(data.channel, 0);
    QCOMPARE(data.hstid, 0x18DA00F1u);
}

// Only the limit at OK follows the format; the texts stay as typed.
void TstOBDClientData::formatSwitchKeepsTexts()
{
    ROBDClientData data;
    TNetoptDialog dialog(&data, nullptr);
    // Switching to standard does not rewrite or shorten the extended default texts.
    dialog.m_pCBFormat->setCurrentIndex(0);
    QCOMPARE(dialog.m_pLEHstAddr->text(), QString("0x18DA00F1"));
    QCOMPARE(dialog.m_pLEDevAddr->text(), QString("0x18DAF100"));
}

int main(int argc, char** argv)
{
    // Deletes the options file beside the executable first, so no saved options carry into this
    // run.
    QFile::remove(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + "/tst_obdclientdata.opt");
    TTestApp app(argc, argv, 8, QStringLiteral("Trevonix"));
    TstOBDClientData test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_obdclientdata.moc"
