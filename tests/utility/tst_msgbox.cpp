/*
 * Checks TMsgBox's text builders for error kinds, predefined errors and fatal follow-ups, its
 * single-instance pointer s_inst, how a closing fatal message ends the program, and the exception
 * classes. RecordingMsgBox implements every display call by appending the text it would show, so
 * tests read shown instead of seeing a window. main doubles as a child process: started with
 * --fatal-child it shows a closing fatal message, otherwise it runs the tests.
 */
#include <quillon/msgbox.h>

#include <QProcess>
#include <QtTest>

using namespace NS_UTLib;

namespace {

// A program's message-box implementation in miniature: it records what it
// would show.
class RecordingMsgBox : public TMsgBox
{
public:
    // Every override appends here in call order, one entry per text.
    QStringList shown;

    void showErrMsg(QString const& message, EMsgType type) override { shown << errMsgText(message, type); }
    void showErrMsg(QString const& message, QWidget*, EMsgType type) override { shown << errMsgText(message, type); }
    void showErrMsg(EErrType error, QWidget*) override { shown << errTypeText(error); }
    // Two entries per call, message then follow-up; only with closeProgram does exitAfterFatal end
    // the process, which fatalClosingExitsWithFailure watches from outside.
    void showFatalMsg(QString const& message, bool closeProgram) override
    {
        shown << message << fatalFollowUpText(closeProgram);
        if (closeProgram)
            exitAfterFatal();
    }
    // Posted messages are recorded as if shown at once.
    void postErrMsg(QString const& message, EMsgType type) override { showErrMsg(message, type); }
    void postErrMsg(EErrType error) override { showErrMsg(error, nullptr); }
    void showInfMsg(QString const& message, QWidget*) override { shown << message; }
    // Confirmations are always accepted.
    bool showCfmMsg(QString const& message, QWidget*) override
    {
        shown << message;
        return true;
    }
    void postInfMsg(QString const& message) override { shown << message; }
};

} // namespace

class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    // Types are the int values of EMsgType cast in messageKinds; known kinds put a fixed text
    // before the message, while 0 or an unknown value such as 9 passes it through as is.
    void messageKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << 0 << "/data/log.txt"
                               << "/data/log.txt";
        QTest::newRow("plain text") << 0 << "any text"
                                    << "any text";
        QTest::newRow("open") << 1 << "/data/log.txt"
                              << "Failed to open file: /data/log.txt";
        QTest::newRow("save") << 2 << "/data/log.txt"
                              << "Failed to save file: /data/log.txt";
        QTest::newRow("no file") << 3 << "/data/log.txt"
                                 << "No file existed: /data/log.txt";
        QTest::newRow("exists") << 4 << "/data/log.txt"
                                << "File has existed: /data/log.txt";
        QTest::newRow("overlap") << 5 << "/data/log.txt"
                                 << "File name overlap: /data/log.txt";
        QTest::newRow("version") << 6 << "/data/log.txt"
                                 << "File version unmatch: /data/log.txt";
        QTest::newRow("unknown kind is plain") << 9 << "/data/log.txt"
                                               << "/data/log.txt";
    }
    void messageKinds()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(TMsgBox::errMsgText(message, static_cast<TMsgBox::EMsgType>(type)), shown);
    }

    void predefinedErrors_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unknown") << 0 << "Unkown error!";
        QTest::newRow("invalid") << 1 << "Data invalid!";
        QTest::newRow("version") << 2 << "Data version unmatch!";
        // 7 lies outside the listed errors and gets the generic text.
        QTest::newRow("other") << 7 << "Error";
    }
    void predefinedErrors()
    {
        QFETCH(int, error);
        QFETCH(QString, shown);
        QCOMPARE(TMsgBox::errTypeText(static_cast<TMsgBox::EErrType>(error)), shown);
    }

    void fatalTexts()
    {
        QCOMPARE(TMsgBox::fatalFollowUpText(true), QStringLiteral("for the fatal error,the program must be closed!"));
        QCOMPARE(TMsgBox::fatalFollowUpText(false),
                 QStringLiteral("for the fatal error,please close the program,and restart again!"));
    }

    // Constructing a box makes it s_inst, so the inner box replaces the outer one and a call
    // through s_inst reaches only the inner.
    void latestImplementationWins()
    {
        RecordingMsgBox first;
        QCOMPARE(TMsgBox::s_inst, static_cast<TMsgBox*>(&first));
        {
            RecordingMsgBox second;
            QCOMPARE(TMsgBox::s_inst, static_cast<TMsgBox*>(&second));
            TMsgBox::s_inst->showErrMsg(TMsgBox::ERR_DATA_INVALID, nullptr);
            QCOMPARE(second.shown, QStringList{QStringLiteral("Data invalid!")});
            QVERIFY(first.shown.isEmpty());
        }
        TMsgBox::s_inst = nullptr; // the destructor leaves it; don't keep a dangling pointer in the test
    }

    // With closeProgram false the call returns, leaving message and follow-up as two entries.
    void fatalNotClosingReturns()
    {
        RecordingMsgBox box;
        box.showFatalMsg(QStringLiteral("broken"), false);
        QCOMPARE(box.shown.size(), 2);
        QCOMPARE(box.shown.at(1), TMsgBox::fatalFollowUpText(false));
        // box is about to go, and s_inst would still name it.
        TMsgBox::s_inst = nullptr;
    }

    // A fatal error that closes the program ends it with a failure status.
    void fatalClosingExitsWithFailure()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fatal-child")});
        // Runs this executable again as the child; NormalExit rules out a crash, and the code must
        // equal kFatalExitStatus and differ from success.
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), TMsgBox::kFatalExitStatus);
        QVERIFY(child.exitCode() != 0);
    }

    // Both exception types are caught through TException with their message intact; dynamic_cast
    // tells the fatal one apart.
    void exceptions()
    {
        try {
            throw TEptFatal(QStringLiteral("node missing"));
        } catch (TException const& e) {
            QCOMPARE(e.message(), QStringLiteral("node missing"));
            QVERIFY(dynamic_cast<TEptFatal const*>(&e) != nullptr);
        }
        try {
            throw TEptError(QStringLiteral("plain error"));
        } catch (TException const& e) {
            QCOMPARE(e.message(), QStringLiteral("plain error"));
            QVERIFY(dynamic_cast<TEptFatal const*>(&e) == nullptr);
        }
    }
};

// A hand-written main, so the child mode is handled before qExec.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--fatal-child"))) {
        RecordingMsgBox box;
        box.showFatalMsg(QStringLiteral("fatal"), true);
        return 0; // not reached
    }
    TestMsgBox test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_msgbox.moc"
