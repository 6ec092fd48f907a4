// The driver installer in process: its coloured line view with the lines'
// pointers, the panel after start, a run that registers the package shipped
// by the build in a store of the test's own, runs that fail (each naming
// its step and error, registering nothing) and are repeated, packages
// holding links or FIFOs refused at the copy, naming the entry, and the
// window closed by its close button without a question.

#include "drvinsdisplay.h"
#include "mainwnd.h"
#include "textview.h"

#include <gvxclass/pixmapbutton.h>
#include <platformdriverstore/driverstore.h>
#include <quillon/color.h>

#include <QDirIterator>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <sys/stat.h>

#include "../framework/catchapp.h"

using NS_Drvinstall::TDrvinsDisplay;
using NS_GvxClass::TTextView;

namespace {

const QString kHint =
    QStringLiteral("if first using hardware,press install button to install driver,else click close button to exit!");
const QString kFinished =
    QStringLiteral("drv install finished,press button to exit! if dev has cnnted,please re-insrt device");
const QString kFailed = QStringLiteral("---failed,please retry or abort and install manual");
const QStringList kSteps = {
    QStringLiteral("+++++++++++++++++++"),     QStringLiteral("1.make tmp dir"),
    QStringLiteral("2.clear tmp dir content"), QStringLiteral("3.copy driver files"),
    QStringLiteral("4.register information"),
};

TCatchApp* app()
{
    return static_cast<TCatchApp*>(NS_GvxClass::TApplication::inst());
}

struct RLine
{
    QString text;
    QColor color;
    bool operator==(RLine const& other) const { return text == other.text && color == other.color; }
};

char* toString(RLine const& line)
{
    return QTest::toString(QStringLiteral("%1 [%2]").arg(line.text, line.color.name()));
}

// The view's lines with the colour they were written in; the document
// always ends with an empty block, which is not a line.
QList<RLine> lines(TTextView const& view)
{
    QList<RLine> found;
    QTextBlock block = view.document()->firstBlock();
    for (; block.isValid() && block.next().isValid(); block = block.next()) {
        const QColor color =
            block.begin().atEnd() ? QColor() : block.begin().fragment().charFormat().foreground().color();
        found.append({block.text(), color});
    }
    if (!block.text().isEmpty())
        found.append({QStringLiteral("<unterminated> ") + block.text(), QColor()});
    return found;
}

QList<RLine> black(QStringList const& texts)
{
    QList<RLine> result;
    for (QString const& text : texts)
        result.append({text, QColor(Qt::black)});
    return result;
}

// A point inside the line: at its start, its middle or its end.
QPoint pointIn(TTextView const& view, int blockNumber, int where)
{
    QTextCursor cursor(view.document()->findBlockByNumber(blockNumber));
    const int length = cursor.block().length() - 1;
    cursor.setPosition(cursor.block().position() + (where == 0 ? 0 : where == 1 ? length / 2 : length));
    return view.cursorRect(cursor).center();
}

QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TstFeldrake : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_temp;

    QString store() const { return NS_DrvStore::storeFolder(); }

private slots:
    void initTestCase()
    {
        // The runs' temporary folders land where the test can look.
        m_temp = m_dir.filePath("tmp");
        QVERIFY(QDir().mkpath(m_temp));
        qputenv("TMPDIR", QFile::encodeName(m_temp));
        QVERIFY(QFileInfo(QStringLiteral(ZENDRIP_PACKAGE "/zendrip.inf")).isFile());
    }

    void init()
    {
        const QString data = m_dir.filePath(
            QStringLiteral("data-%1-%2")
                .arg(QString::fromLatin1(QTest::currentTestFunction()), QString::fromLatin1(QTest::currentDataTag())));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        app()->take();
        app()->infos.clear();
    }

    void appendLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("withColor");
        QTest::addColumn<bool>("withPointer");
        QTest::newRow("black, no pointer") << "plain" << QColor(Qt::black) << false << false;
        QTest::newRow("black, pointer") << "plain with pointer" << QColor(Qt::black) << false << true;
        QTest::newRow("red, no pointer") << "a red line" << NS_UTLib::TColor::s_red << true << false;
        QTest::newRow("blue, pointer") << "a blue line" << NS_UTLib::TColor::s_blue << true << true;
        QTest::newRow("empty, pointer") << "" << QColor(Qt::black) << false << true;
    }

    // Each line is a block of its own in its colour; its pointer (or null)
    // comes back from any point of it, and never from its neighbours'.
    void appendLine()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(bool, withColor);
        QFETCH(bool, withPointer);
        TTextView view(nullptr);
        view.resize(400, 200);
        int before = 0;
        int mine = 0;
        int after = 0;
        view.appendLine(QStringLiteral("before"), NS_UTLib::TColor::s_gray, &before);
        if (withColor)
            view.appendLine(text, color, withPointer ? &mine : nullptr);
        else
            view.appendLine(text, withPointer ? &mine : nullptr);
        view.appendLine(QStringLiteral("after"), &after);

        QVERIFY(view.isReadOnly());
        QCOMPARE(view.font().family(), QStringLiteral("Courier"));
        QCOMPARE(view.font().pointSize(), 10);
        QCOMPARE(view.document()->blockCount(), 4);
        QCOMPARE(lines(view).at(1), (RLine{text, text.isEmpty() ? QColor() : color}));
        QCOMPARE(view.textCursor().position(), view.document()->characterCount() - 1);
        for (int where = 0; where < 3; ++where) {
            QCOMPARE(view.textAt(pointIn(view, 1, where)), text);
            QCOMPARE(view.userObjectAt(pointIn(view, 1, where)), withPointer ? static_cast<void*>(&mine) : nullptr);
        }
        QCOMPARE(view.userObjectAt(pointIn(view, 0, 1)), static_cast<void*>(&before));
        QCOMPARE(view.userObjectAt(pointIn(view, 2, 1)), static_cast<void*>(&after));
        QCOMPARE(view.userObjectAt(pointIn(view, 3, 0)), nullptr);
    }

    // A double click reports where it was, after the view's own handling.
    void doubleClick()
    {
        TTextView view(nullptr);
        view.resize(400, 200);
        view.appendLine(QStringLiteral("one line to click"));
        QSignalSpy spy(&view, &TTextView::sgnlDblClicked);
        const QPoint point = pointIn(view, 0, 1);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toPoint(), point);
        QCOMPARE(view.textAt(spy.at(0).at(0).toPoint()), QStringLiteral("one line to click"));
    }

    // After start: the red hint alone, both buttons usable.
    void startState()
    {
        TDrvinsDisplay display;
        QCOMPARE(lines(*display.m_pTVDisplay), (QList<RLine>{{kHint, NS_UTLib::TColor::s_red}}));
        QVERIFY(display.m_pBNInstall->isEnabled());
        QVERIFY(display.m_pBNClose->isEnabled());
        QVERIFY(display.m_pBNClose->isActv());
        QCOMPARE(display.m_pLBHeader->text(), QStringLiteral("QZ Driver install"));
    }

    // The package the build ships is registered in the user's store; the
    // log shows the four steps and the blue finish line, the install button
    // is spent. The user's own folder named as the old work folder, and
    // everything in it, is left alone; the run's temporary folder is gone.
    void goodRun()
    {
        const QString own = QDir::home().filePath(QStringLiteral("qzdrvins/notes.txt"));
        writeFile(own, "mine");
        TDrvinsDisplay display(nullptr, QStringLiteral(ZENDRIP_PACKAGE));
        QTest::mouseClick(display.m_pBNInstall, Qt::LeftButton);

        QList<RLine> expected{{kHint, NS_UTLib::TColor::s_red}};
        expected += black(kSteps);
        expected.append({QStringLiteral("5.") + kFinished, NS_UTLib::TColor::s_blue});
        QCOMPARE(lines(*display.m_pTVDisplay), expected);
        QCOMPARE(app()->infos, QStringList(kFinished));
        QVERIFY(app()->errors.isEmpty());
        QVERIFY(!display.m_pBNInstall->isEnabled());

        QCOMPARE(readFile(store() + "/zendrip/libzendrip.so"), readFile(ZENDRIP_PACKAGE "/libzendrip.so"));
        QCOMPARE(NS_DrvStore::registeredImage("zendrip"), store() + "/zendrip/libzendrip.so");
        QCOMPARE(readFile(own), QByteArray("mine"));
        QCOMPARE(QDir(m_temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void failedRun_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("no package beside the program") << "missing"
                                                       << "ERROR = 2 (no information file ";
        QTest::newRow("image does not match its hash")
            << "hash"
            << "ERROR = 1392 (" + m_temp + "/feldrake-"; // the copy in the run's folder
        QTest::newRow("store cannot be made") << "store"
                                              << "ERROR = 5 (the store ";
    }

    // A failed run names its step and error in red, ends with the red
    // "---" line and the same text in a warning box, registers nothing and
    // leaves the button for another try, which runs every step again.
    void failedRun()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        QString package = QStringLiteral(ZENDRIP_PACKAGE);
        if (fault == "missing") {
            package = m_dir.filePath("nothing-here");
        } else if (fault == "hash") {
            package = m_dir.filePath("damaged");
            QDir().mkpath(package);
            QVERIFY(QFile::copy(ZENDRIP_PACKAGE "/zendrip.inf", package + "/zendrip.inf"));
            writeFile(package + "/libzendrip.so", readFile(ZENDRIP_PACKAGE "/libzendrip.so") + "tail");
        } else {
            // Where the store would go, a file stands.
            writeFile(QFileInfo(store()).absolutePath(), "not a folder");
        }
        TDrvinsDisplay display(nullptr, package);
        for (int run = 0; run < 2; ++run) {
            QTest::mouseClick(display.m_pBNInstall, Qt::LeftButton);
            const QList<RLine> shown = lines(*display.m_pTVDisplay);
            QCOMPARE(shown.size(), 1 + 7 * (run + 1));
            QCOMPARE(shown.mid(1 + 7 * run, 5), black(kSteps));
            const RLine failedStep = shown.at(6 + 7 * run);
            QVERIFY2(failedStep.text.startsWith("4.register information: " + error), qPrintable(failedStep.text));
            QCOMPARE(failedStep.color, NS_UTLib::TColor::s_red);
            QCOMPARE(shown.last(), (RLine{kFailed, NS_UTLib::TColor::s_red}));
            QCOMPARE(app()->take(), QStringList(kFailed));
            QVERIFY(display.m_pBNInstall->isEnabled());
        }
        QVERIFY(app()->infos.isEmpty());
        QVERIFY(NS_DrvStore::registeredImage("zendrip").isEmpty());
        QVERIFY(!QFileInfo::exists(store() + "/zendrip"));
        QCOMPARE(QDir(m_temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void notRegularEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("kind");
        QTest::newRow("image links outside") << "libzendrip.so"
                                             << "file link";
        QTest::newRow("information file links outside") << "zendrip.inf"
                                                        << "file link";
        QTest::newRow("folder links outside") << "extra"
                                              << "folder link";
        QTest::newRow("link in a subfolder") << "sub/notes.txt"
                                             << "file link";
        QTest::newRow("a FIFO") << "pipe"
                                << "fifo";
    }

    // A package entry that is a link (its target the very file the package
    // names, so that its SHA-256 matches) or a FIFO is refused at the copy,
    // naming the entry: nothing from outside reaches the run's folder or
    // the store, and the run fails as any other.
    void notRegularEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, kind);
        const QString outside = m_dir.filePath(QStringLiteral("outside-") + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(outside));
        for (const char* name : {"zendrip.inf", "libzendrip.so"})
            QVERIFY(QFile::copy(ZENDRIP_PACKAGE + QStringLiteral("/") + name, outside + "/" + name));
        const QString package = m_dir.filePath(QStringLiteral("linked-") + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(package + "/sub"));
        for (const char* name : {"zendrip.inf", "libzendrip.so"}) {
            if (entry != QLatin1String(name))
                QVERIFY(QFile::copy(ZENDRIP_PACKAGE + QStringLiteral("/") + name, package + "/" + name));
        }
        const QString path = package + "/" + entry;
        if (kind == "file link")
            QVERIFY(QFile::link(outside + (entry == "libzendrip.so" ? "/libzendrip.so" : "/zendrip.inf"), path));
        else if (kind == "folder link")
            QVERIFY(QFile::link(outside, path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        TDrvinsDisplay display(nullptr, package);
        QTest::mouseClick(display.m_pBNInstall, Qt::LeftButton);
        QList<RLine> expected{{kHint, NS_UTLib::TColor::s_red}};
        expected += black(kSteps.mid(0, 4));
        expected.append(
            {kSteps.at(3) + ": " + path + " is not a regular file of the package", NS_UTLib::TColor::s_red});
        expected.append({kFailed, NS_UTLib::TColor::s_red});
        QCOMPARE(lines(*display.m_pTVDisplay), expected);
        QCOMPARE(app()->take(), QStringList(kFailed));
        QVERIFY(display.m_pBNInstall->isEnabled());
        QVERIFY(!QFileInfo::exists(store() + "/zendrip"));
        QCOMPARE(QDir(m_temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // The main window: its size, the panel as its content, and the close
    // button that ends it without a question.
    void closeButton()
    {
        NS_Drvinstall::TMainWnd window(app());
        QCOMPARE(window.sizeHint(), QSize(500, 300));
        QCOMPARE(window.centralWidget(), window.display());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.display()->m_pBNClose, Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(app()->take().isEmpty());
    }
};

int main(int argc, char** argv)
{
    TCatchApp app(argc, argv, 0, QStringLiteral("Drvinstall"));
    app.setQuitOnLastWindowClosed(false);
    TstFeldrake test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_feldrake.moc"
