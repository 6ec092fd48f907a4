// The physical-value view's VALUE texts against canmatrix: random payloads
// on a generated database (Intel and Motorola, signed, scaled, multiplexed,
// enumerations), each signal canmatrix decodes compared with the text of its
// row: the same value-table text, or the same number to the digits shown.

#include "shell/devcontrol.h"
#include "views/phyvalitems.h"
#include "views/phyvaloption.h"
#include "views/phyvalview.h"

#include <bexwall/canidkey.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/application.h>
#include <pandrel/appcanrawpack.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "benchdbc.h"
#include "debianpython.h"

using namespace NS_Brastel;
using namespace NS_Brastel::N_PhyvalDetail;

namespace {

// The final check in valuesAsCanmatrix needs more than Messages * PayloadsEach * 2 = 40 * 25 * 2 =
// 2000 comparisons over the 1000 frames, so on average each frame must have more than two decoded
// signals.
constexpr int Messages = 40;
constexpr int PayloadsEach = 25;

// Half a unit of the last digit shown.
double shownPrecision(QString const& text)
{
    // Takes the tolerance from the text as shown. For example, "12.34" has its point at 2, so
    // decimals = 5 - 2 - 1 = 2 and the result is 0.005 plus 1e-9, while "7" gives 0.5 plus 1e-9.
    int const point = text.indexOf(QLatin1Char('.'));
    int const exponent = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    // The exponent case is checked first because digits after the point would also count the
    // exponent. Here the tolerance is relative instead, at 1e-5 of the magnitude.
    if (exponent >= 0)
        return std::fabs(text.toDouble()) * 1e-5;
    int const decimals = point < 0 ? 0 : text.size() - point - 1;
    // The added 1e-9 keeps a value that sits exactly half a digit away from failing on
    // floating-point rounding.
    return 0.5 * std::pow(10.0, -decimals) + 1e-9;
}

} // namespace

class TstPhyvalInterop : public QObject
{
    Q_OBJECT

private slots:
    void valuesAsCanmatrix();
};

void TstPhyvalInterop::valuesAsCanmatrix()
{
    // An empty interpreter path skips the test rather than failing it.
    QString const interpreter = python();
    if (interpreter.isEmpty())
        QSKIP("no python3: canmatrix cannot be asked");
    // A non-zero exit code covers both a missing module and an interpreter that cannot be started.
    if (QProcess::execute(interpreter, {"-c", "import canmatrix.formats"}) != 0)
        QSKIP("python3-canmatrix is not installed");

    // The database and the frames file both live in this directory, which is removed when it goes
    // out of scope.
    QTemporaryDir dir;
    QString const dbc = dir.filePath("bench.dbc");
    QFile file(dbc);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(benchDbcText(Messages).toUtf8());
    file.close();

    RDispOption option;
    TDevControl devControl(nullptr);
    devControl.loadAutoFormat(dbc);
    // Checks that every generated message was parsed before any frame is fed in.
    QCOMPARE(devControl.poolPhyvalDetail()->count(), Messages);
    TPhyvalDetailViewdisplay view(&option, nullptr, nullptr);
    view.bind(&devControl);
    // initRecv comes after bind and before the first retvRecv.
    view.initRecv();

    // Every frame refreshed on its own: the texts it leaves are noted.
    QRandomGenerator random(4711);
    QStringList lines;
    QList<QHash<QString, QString>> ours;
    for (int round = 0; round < PayloadsEach; ++round) {
        for (int i = 0; i < Messages; ++i) {
            NS_Pandrel::TAppcanRawpack message;
            message.id = benchDbcId(i);
            message.extended = benchDbcExtended(i);
            // The channel cycles 0 to 3 by round, so the same identifier lands on different rows
            // across rounds.
            message.channel = quint32(round % 4);
            message.data = benchDbcPayload(random);
            view.retvRecv(message);
            // Refreshing after each single frame makes the row's texts belong to this payload
            // alone, before the next round overwrites them.
            view.slotFresh();
            TTWTopItem_normal const* row =
                view.items().value(NS_CANDriver::formatCANidWithDrctAndChannelAndType(message));
            QVERIFY(row);
            QHash<QString, QString> texts;
            for (int s = 0; s < row->childCount(); ++s)
                texts.insert(static_cast<TTWChildItem_normal const*>(row->child(s))->signal().getName(),
                             row->child(s)->text(COL_VALUE));
            ours << texts;
            // Each line is the identifier with the top bit set for extended frames, then the hex
            // payload. Its index matches the index into ours, and the comparison below relies on
            // that.
            lines << QStringLiteral("%1 %2")
                         .arg(message.id | (message.extended ? 0x80000000u : 0u))
                         .arg(QString::fromLatin1(message.data.toHex()));
        }
    }
    QString const framesPath = dir.filePath("frames.txt");
    QFile frames(framesPath);
    QVERIFY(frames.open(QIODevice::WriteOnly | QIODevice::Text));
    frames.write(lines.join('\n').toUtf8() + '\n');
    frames.close();

    QProcess decoder;
    // The script gets the database and the frames file and prints a JSON array with one object per
    // frame. Each key is a signal name whose value is an array that holds the decoded value first.
    decoder.start(interpreter, {QFINDTESTDATA("../support/canmatrixdecode.py"), dbc, framesPath});
    QVERIFY(decoder.waitForFinished(120000));
    // On failure, the script's stderr becomes the failure message.
    QVERIFY2(decoder.exitCode() == 0, decoder.readAllStandardError().constData());
    QJsonArray const theirs = QJsonDocument::fromJson(decoder.readAllStandardOutput()).array();
    // Equal sizes keep frame f of theirs aligned with ours[f] and lines[f].
    QCOMPARE(theirs.size(), ours.size());

    int compared = 0;
    QStringList differences;
    for (int f = 0; f < theirs.size(); ++f) {
        QJsonObject const decoded = theirs.at(f).toObject();
        for (auto it = decoded.begin(); it != decoded.end(); ++it) {
            QString const text = ours[f].value(it.key(), QStringLiteral("<no row>"));
            QJsonValue const value = it.value().toArray().at(0);
            bool same = false;
            // A string from canmatrix is a value-table text and must match exactly.
            if (value.isString()) {
                same = text == value.toString();
            } else {
                bool number = false;
                double const shown = text.toDouble(&number);
                // For example, ours "12.3" against 12.34: the difference of 0.04 is within 0.05
                // plus 1e-9, so they count as the same. Text that is not a number is always a
                // difference.
                same = number && std::fabs(shown - value.toDouble()) <= shownPrecision(text);
            }
            ++compared;
            if (!same)
                differences << QStringLiteral("%1 %2: ours %3, canmatrix %4")
                                   .arg(lines[f], it.key(), text, value.toVariant().toString());
        }
    }
    // Only the first 20 differences go into the failure message.
    QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 20).join('\n')));
    // Guards against a pass where almost nothing was compared.
    QVERIFY(compared > Messages * PayloadsEach * 2);
    // Detaches the view from devControl before the locals are destroyed.
    view.bind(nullptr);
}

int main(int argc, char** argv)
{
    NS_GvxClass::TApplication application(argc, argv, 6, QStringLiteral("phyvalinterop"));
    TstPhyvalInterop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_phyvalinterop.moc"
