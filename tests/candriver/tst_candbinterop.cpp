// An independent DBC reader, canmatrix, reads our exports as the same
// messages (with their periods as cycle times) and signals, doubles equal: the export of each corpus file's
// import, of a hand-built database and of one built through the edit
// view. And what canmatrix writes, our
// import reads as canmatrix reads it. Skipped without python3-canmatrix.
//
// Not compared, with the reason:
// - standard identifiers above 0x7FF: canmatrix refuses the message and
//   reads its signals into the message before it, whose signal count is
//   then not compared either;
// - signals our import splits (more than 32 bits and not a double):
//   canmatrix keeps one signal;
// Where canmatrix writes and reads back a file:
// - a message name of 32 characters: canmatrix writes longer names cut to
//   32 with an attribute holding the whole name, which only it reads;
// - multiplexer values in a message with nested multiplexing (m<n>M):
//   canmatrix makes such a signal a switch, our model keeps it switched;
// - units with other than ASCII letters: canmatrix reads a file that is not
//   its import encoding differently;
// - a file canmatrix writes but reads back without messages;
// - cycle times there: canmatrix reads a message without a cycle time of
//   its own as none, where the file gives a default that our import takes.

#include "candbedittestutil.h"
#include "candbfixture.h"
#include "canmatrixcheck.h"
#include "msgcatcher.h"

#include <bexwall/candbeditview.h>
#include <bexwall/candbmultipdialog.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include "corpus.h"

using namespace NS_CANDriver;
using canmatrixcheck::differences;

namespace {

QString python()
{
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Reads each file ("r:<path>"), or reads and rewrites it with canmatrix's
// own writer and reads that ("w:<in>:<out>"); one JSON line per file.
char const script[] = R"(
import sys, json, logging, contextlib
logging.disable(logging.CRITICAL)
import canmatrix.formats

def read(path):
    with contextlib.redirect_stdout(sys.stderr):
        return canmatrix.formats.loadp_flat(path, import_type="dbc", dbcImportEncoding="gb18030")

for arg in sys.argv[1:]:
    mode, path = arg[0], arg[2:]
    out = {"arg": arg}
    try:
        if mode == "w":
            src, path = path.split("\x1f")
            with contextlib.redirect_stdout(sys.stderr):
                canmatrix.formats.dumpp({"": read(src)}, path, export_type="dbc", dbcExportEncoding="gb18030")
        db = read(path)
        messages = []
        for f in db.frames:
            signals = []
            for s in f.signals:
                if s.multiplex is None:
                    mux = None
                elif s.multiplex == "Multiplexor":
                    mux = "M"
                else:
                    mux = int(s.multiplex)
                signals.append([s.name, s.get_startbit(bit_numbering=1, start_little=True), int(s.size),
                                bool(s.is_little_endian), bool(s.is_signed), bool(s.is_float),
                                float(s.factor), float(s.offset), float(s.min), float(s.max), s.unit or "",
                                [[int(k), v] for k, v in sorted(s.values.items(), key=lambda kv: int(kv[0]))],
                                mux])
            messages.append([f.arbitration_id.to_compound_integer(), f.name, int(f.size), signals,
                             int(f.cycle_time or 0)])
        out["messages"] = messages
    except Exception as e:
        out["error"] = repr(e)
    print(json.dumps(out))
)";

// The shared corpus, the files of other tools kept with the tests (one
// fault each) and those of EXTRA_CORPUS_DIR.
QStringList corpusFiles()
{
    QStringList files;
    QStringList dirs{corpusDbcDir(),
                     qEnvironmentVariable("CANSUITE_SOURCE_DIR") + QStringLiteral("/tests/candriver/dbcfixtures")};
    if (!qEnvironmentVariableIsEmpty("EXTRA_CORPUS_DIR"))
        dirs << qEnvironmentVariable("EXTRA_CORPUS_DIR");
    for (QString const& dir : dirs) {
        if (dir.isEmpty())
            continue;
        QDirIterator it(dir, {QStringLiteral("*.dbc"), QStringLiteral("*.DBC")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

QList<QJsonObject> runCanmatrix(QStringList const& args, QString* error)
{
    QProcess process;
    process.start(python(), QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + args);
    QList<QJsonObject> out;
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError());
        return out;
    }
    for (QByteArray const& line : process.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

bool canmatrixPresent()
{
    if (python().isEmpty())
        return false;
    return QProcess::execute(python(), {QStringLiteral("-c"), QStringLiteral("import canmatrix.formats")}) == 0;
}

void exportTo(TPoolPhyvalDetail const& db, QString const& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QTextCodec::codecForName("GB18030")->fromUnicode(
        TPoolPhyvalDetail::dbcText(db.values(TPoolPhyvalDetail::FND_ALL))));
}

} // namespace

class TstCandbInterop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!canmatrixPresent())
            QSKIP("python3-canmatrix is not installed");
    }

    // Our export of the hand-built database and of each corpus file's import.
    void canmatrixReadsOurExport()
    {
        TMsgCatcher quiet;
        QTemporaryDir dir;
        QList<std::shared_ptr<TPoolPhyvalDetail>> docs;
        QStringList labels, args;
        auto fixture = std::make_shared<TPoolPhyvalDetail>();
        candbfixture::fill(*fixture);
        docs << fixture;
        labels << QStringLiteral("hand-built");
        // Names that read as numbers, as messages and as signals.
        auto numbers = std::make_shared<TPoolPhyvalDetail>();
        QStringList const numberNames{"0x100", "1e3", "0x1G", "1", "_1"};
        for (int m = 0; m < numberNames.size(); ++m) {
            auto* message = new TCANdataID(0x100 + m, false, numberNames.at(m));
            for (int i = 0; i < numberNames.size(); ++i)
                message->insert(candbfixture::signal(numberNames.at(i), i, 0, 8, BS_UINT));
            message->at(0)->setTextDisplay(candbfixture::enumDisplay({{1, "one \"1\""}}, "?"));
            numbers->insert(message);
        }
        docs << numbers;
        labels << QStringLiteral("names reading as numbers");
        QStringList const files = corpusFiles();
        for (QString const& file : files) {
            auto db = std::make_shared<TPoolPhyvalDetail>();
            db->loadAsDBCFormat(file);
            docs << db;
            labels << QFileInfo(file).fileName();
        }
        for (int i = 0; i < docs.size(); ++i) {
            QString const path = dir.filePath(QStringLiteral("%1.dbc").arg(i));
            exportTo(*docs.at(i), path);
            args << QStringLiteral("r:") + path;
        }
        QString error;
        QList<QJsonObject> const reads = runCanmatrix(args, &error);
        QVERIFY2(reads.size() == docs.size(), qPrintable(error));
        QStringList problems;
        for (int i = 0; i < docs.size(); ++i)
            problems << differences(*docs.at(i), reads.at(i), labels.at(i));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 30).join('\n')));
        qInfo("%d corpus files and the hand-built database compared", int(files.size()));
        if (corpusDbcDir().isEmpty())
            QSKIP(noSharedCorpus("dbc").constData());
    }

    // What canmatrix writes of the hand-built database, we read as canmatrix
    // reads it.
    void weReadCanmatrixExport()
    {
        TMsgCatcher quiet;
        QTemporaryDir dir;
        TPoolPhyvalDetail fixture;
        candbfixture::fill(fixture);
        QString const source = dir.filePath(QStringLiteral("ours.dbc"));
        exportTo(fixture, source);
        QStringList const inputs{source};
        QStringList args;
        for (int i = 0; i < inputs.size(); ++i)
            args << QStringLiteral("w:%1\x1f%2").arg(inputs.at(i), dir.filePath(QStringLiteral("cm%1.dbc").arg(i)));
        QString error;
        QList<QJsonObject> const reads = runCanmatrix(args, &error);
        QVERIFY2(reads.size() == inputs.size(), qPrintable(error));
        QStringList problems;
        int compared = 0;
        for (int i = 0; i < inputs.size(); ++i) {
            TPoolPhyvalDetail db;
            db.loadAsDBCFormat(dir.filePath(QStringLiteral("cm%1.dbc").arg(i)));
            problems << differences(db, reads.at(i), QFileInfo(inputs.at(i)).fileName(), i > 0);
            ++compared;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 30).join('\n')));
        qInfo("%d canmatrix-written files compared", compared);
    }

    // A document built only through the edit view and its dialogs: Intel
    // and Motorola copies, a grid move, a switch and its target, a source
    // address re-key. Saved as DBC, canmatrix reads the same.
    void canmatrixReadsViewBuiltDocument()
    {
        using namespace candbedit;
        using namespace N_CANdb;
        TMsgCatcher quiet;
        TPoolPhyvalDetail db;
        TCANdbEditView view;
        view.initial(&db);
        onNextModal(messageAnswer({"0x18FEF100", 1, "engine"}));
        emit view.m_pBNIDAdd->clicked();
        onNextModal(messageAnswer({"0x123", 0, "body"}));
        emit view.m_pBNIDAdd->clicked();
        QCOMPARE(db.count(), 2);

        // The standard message: an Intel signal of 12 bits and its copy,
        // then with MSB by default a Motorola signal and its copy.
        TMsgTableView* table = view.m_pTVCANdetail;
        TMsgTableModel* model = table->source();
        emit view.m_pBNMsgAdd->clicked();
        QVERIFY(model->setData(model->index(0, 0), QStringLiteral("speed")));
        QVERIFY(model->setData(model->index(0, 4), 12));
        QVERIFY(model->setData(model->index(0, 5), QStringLiteral("0.5")));
        emit view.m_pBNMsgCopyAndInsert->clicked();
        QVERIFY(model->setData(model->index(1, 0), QStringLiteral("speed2")));
        view.m_pCBLsbAsDefault->setCurrentIndex(1);
        emit view.m_pBNMsgAdd->clicked();
        QVERIFY(model->setData(model->index(2, 0), QStringLiteral("temp")));
        QVERIFY(model->setData(model->index(2, 3), 32));
        QVERIFY(model->setData(model->index(2, 7), int(BS_SINT)));
        emit view.m_pBNMsgCopyAndInsert->clicked();
        QVERIFY(model->setData(model->index(3, 0), QStringLiteral("temp2")));
        TCANdataID* body = model->message();
        QCOMPARE(body->at(1)->getBytePos(), 1);
        QCOMPARE(body->at(1)->getBitPos(), 4);
        QCOMPARE(body->at(3)->getBytePos(), 3);
        // The grid moves the first signal to byte 6, bit 0.
        auto* grid = view.grid()->source();
        grid->setAdjResult(6, 0, grid->adjData()->at(0));
        QCOMPARE(body->at(0)->getBytePos(), 6);

        // The extended message: a switch and one target, then a new source
        // address for it.
        view.m_pLVCANid->setCurrentIndex(view.m_pLVCANid->model()->index(0, 0));
        QCOMPARE(model->message()->getName(), QStringLiteral("engine"));
        emit view.m_pBNMsgAdd->clicked();
        emit view.m_pBNMsgAdd->clicked();
        QVERIFY(model->setData(model->index(0, 0), QStringLiteral("mode")));
        QVERIFY(model->setData(model->index(1, 0), QStringLiteral("value")));
        QVERIFY(model->setData(model->index(1, 1), 2));
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        for (int row = 0; row < 2; ++row) {
            onNextModal([row](QWidget* dialog) {
                static_cast<TCANdbMultipDialog*>(dialog)->m_pCBDataDetailType->setCurrentIndex(row + 1);
                press(dialog, QDialogButtonBox::Ok);
            });
            model->doubleClicked(&click, model->index(row, 11), table);
        }
        QCOMPARE(model->index(1, 11).data().toString(), QStringLiteral("mulitp_target[s=0,val=(0:0)]"));
        view.m_pLVCANid->selectionModel()->select(view.m_pLVCANid->currentIndex(), QItemSelectionModel::Select);
        onNextModal([](QWidget* dialog) {
            textRows(dialog).at(0)->setText(QStringLiteral("0x3A"));
            press(dialog, QDialogButtonBox::Ok);
        });
        emit view.m_pBNIDEditSA->clicked();
        QVERIFY(db.findByCANid(0x18FEF13A, true));

        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("view.dbc"));
        onNextModal(cancelAnswer());
        QVERIFY(db.saveAsDBCFormat(path, nullptr));
        QString error;
        QList<QJsonObject> const reads = runCanmatrix({QStringLiteral("r:") + path}, &error);
        QVERIFY2(reads.size() == 1, qPrintable(error));
        QStringList const problems = differences(db, reads.first(), QStringLiteral("view-built"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(reads.first().value(QLatin1String("messages")).toArray().size(), 2);
    }
};

QTEST_MAIN(TstCandbInterop)
#include "tst_candbinterop.moc"
