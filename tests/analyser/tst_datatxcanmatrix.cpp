// Editing the signal rows of a transmit item gives the payload that
// python3-canmatrix encodes for the same values of the same DBC message:
// Motorola and Intel fields, signed, scaled with offset, and float.
// Skipped without python3-canmatrix.

#include "shell/devcontrol.h"
#include "views/datatxdata.h"
#include "views/datatxmodel.h"

#include <bexwall/candataid.h>
#include <bexwall/poolphyval.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "debianpython.h"
#include "msgcatcher.h"

using namespace NS_Brastel;
using NS_Brastel::N_DataTx::RTrstData;

namespace {

// One DBC defines two 8-byte messages. The second id carries the DBC extended flag in bit 31, so
// its arbitration id is 0x18FF0001. In "start|size@order sign", @0 is Motorola, @1 Intel, "-"
// signed and "+" unsigned. SIG_VALTYPE_ 1 makes FloatSig an IEEE single-precision float.
char const* const kDbc = R"(VERSION ""

NS_ :

BS_:

BU_: ECU

BO_ 291 Mixed: 8 ECU
 SG_ MotoSig : 7|12@0+ (1,0) [0|4095] "" ECU
 SG_ SignedSig : 16|8@1- (1,0) [-128|127] "" ECU
 SG_ ScaledSig : 24|8@1+ (0.5,-10) [-10|117.5] "km/h" ECU
 SG_ FloatSig : 32|32@1- (1,0) [-1000|1000] "" ECU

BO_ 2566848513 MotoMix: 8 ECU
 SG_ MotoSigned : 7|16@0- (0.1,5) [-3271.8|3281.7] "V" ECU
 SG_ MotoSmall : 20|5@0+ (2,1) [1|63] "" ECU
 SG_ IntelWide : 40|20@1- (0.25,0) [-131072|131071.75] "" ECU

SIG_VALTYPE_ 291 FloatSig : 1;
)";

// canmatrix's payload for each message: {"<id>": {"signal": value}} in,
// {"<id>": "<hex>"} or {"error": ...} out.
char const* const kEncode = R"(
import sys, json, decimal
try:
    import canmatrix, canmatrix.formats
except ImportError:
    print(json.dumps({"missing": True}))
    sys.exit(0)
db = canmatrix.formats.loadp_flat(sys.argv[1], import_type="dbc")
values = json.loads(sys.argv[2])
out = {}
for key, signals in values.items():
    frame = next(f for f in db.frames if f.arbitration_id.id == int(key))
    # encode packs raw values: the physical ones go through each signal's scaling
    raw = {name: frame.signal_by_name(name).phys2raw(decimal.Decimal(str(value)))
           for name, value in signals.items()}
    out[key] = bytes(frame.encode(raw)).hex().upper()
print(json.dumps(out))
)";

} // namespace

class TstDataTxCanmatrix : public QObject
{
    Q_OBJECT

private slots:
    void signalEditsMatchEncode_data();
    void signalEditsMatchEncode();
};

// Each row gives physical values for every signal of one message, and the model receives the same
// values as text. For example, ScaledSig 37.5 becomes raw (37.5 - (-10)) / 0.5 = 95.
void TstDataTxCanmatrix::signalEditsMatchEncode_data()
{
    QTest::addColumn<unsigned int>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QVariantMap>("values");
    QTest::newRow("Intel, signed, offset, float")
        << 291u << false << QVariantMap{{"MotoSig", 2748}, {"SignedSig", -5}, {"ScaledSig", 37.5}, {"FloatSig", 3.25}};
    QTest::newRow("Motorola fields, negative float")
        << 291u << false << QVariantMap{{"MotoSig", 1}, {"SignedSig", 127}, {"ScaledSig", -10}, {"FloatSig", -0.5}};
    // Raw values for this row: MotoSigned (-12.3 - 5) / 0.1 = -173, MotoSmall (45 - 1) / 2 = 22,
    // IntelWide -1000.75 / 0.25 = -4003.
    QTest::newRow("Motorola signed with factor and offset")
        << 0x18FF0001u << true << QVariantMap{{"MotoSigned", -12.3}, {"MotoSmall", 45}, {"IntelWide", -1000.75}};
}

void TstDataTxCanmatrix::signalEditsMatchEncode()
{
    QFETCH(unsigned int, id);
    QFETCH(bool, extended);
    QFETCH(QVariantMap, values);
    // Without a python3 interpreter the row is skipped, not failed.
    if (python().isEmpty())
        QSKIP("python3 is not installed");
    QTemporaryDir dir;
    QString const path = dir.filePath("mixed.dbc");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kDbc);
    }
    QJsonObject request;
    request.insert(QString::number(id), QJsonObject::fromVariantMap(values));
    QProcess process;
    // The script receives the DBC path and the request {"<id>": {signal: value}} as its two
    // arguments.
    process.start(python(), {"-c", kEncode, path, QString::fromUtf8(QJsonDocument(request).toJson())});
    QVERIFY(process.waitForFinished(60000));
    QByteArray const output = process.readAllStandardOutput();
    // Only the last output line is parsed as JSON, so anything printed before the result does not
    // spoil it.
    QJsonObject const answer = QJsonDocument::fromJson(output.trimmed().split('\n').last()).object();
    if (answer.value("missing").toBool())
        QSKIP("python3-canmatrix is not installed");
    QString const expected = answer.value(QString::number(id)).toString();
    // An empty answer for the id fails the row and shows python's stdout and stderr.
    QVERIFY2(!expected.isEmpty(), (output + process.readAllStandardError()).constData());

    // The catcher collects every message the import and the edits raise, so their count and text
    // can be checked.
    TMsgCatcher messages;
    TDevControl control(nullptr);
    control.loadAutoFormat(path);
    // The database keeps no nodes: the import says so once, and nothing else.
    QCOMPARE(messages.all.size(), 1);
    QVERIFY2(messages.all.takeFirst().contains("the file names 1 node(s) (ECU), which the database does not keep"),
             qPrintable(messages.all.join('\n')));
    N_DataTx::RTrstItemList list;
    auto* item = new RTrstData;
    item->id = id;
    item->extended = extended;
    list.items << item;
    // bindPool looks up the database message by id and extended flag; without a match dbMessage
    // stays null and no signal rows would exist.
    list.bindPool(control.poolPhyvalDetail());
    QVERIFY(item->dbMessage());
    NS_GvxClass::TTreeView view;
    auto* model = new N_DataTx::TTMdataDetail(&list, &control, &view);
    view.setModel(model);
    // Row 0 is the item. Its children are its signals, with the name in column 0 and the physical
    // value edited as text in column 1.
    QModelIndex const head = model->index(0, 0);
    QCOMPARE(model->rowCount(head), values.size());
    for (int row = 0; row < model->rowCount(head); ++row) {
        QString const name = model->index(row, 0, head).data().toString();
        QVERIFY2(values.contains(name), qPrintable(name));
        QVERIFY(model->setData(model->index(row, 1, head), values.value(name).toString(), Qt::EditRole));
    }
    // No edit may raise a message, for example an out-of-range warning.
    QVERIFY2(messages.all.isEmpty(), qPrintable(messages.all.join('\n')));
    // The item's payload, as uppercase hex, must equal canmatrix's encoding byte for byte.
    QCOMPARE(QString::fromLatin1(item->payload.toHex().toUpper()), expected);
}

QTEST_MAIN(TstDataTxCanmatrix)
#include "tst_datatxcanmatrix.moc"
