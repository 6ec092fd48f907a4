/*
 * Data-driven test of TApplication::splitCommandLine. Each row pairs a raw command line with the
 * argument list it must split into. The rows cover double-quote and apostrophe runs, runs of white
 * space, backslashes inside and outside runs, and runs left open. QTEST_APPLESS_MAIN builds no
 * application object, so the static split is called directly.
 */
#include <gvxclass/application.h>

#include <QtTest>

using NS_GvxClass::TApplication;

class TestCmdLine : public QObject
{
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("quoted path, plain, apostrophes")
            << "prog.exe \"C:\\My Files\\a.osc\" b.osc 'c d'"
            << QStringList{"prog.exe", "C:\\My Files\\a.osc", "b.osc", "c d"};
        QTest::newRow("runs of white space") << "  a \t b   " << QStringList{"a", "b"};
        QTest::newRow("empty line") << "" << QStringList{};
        QTest::newRow("blank line") << "   " << QStringList{};
        // A quote in the middle of an argument opens a run without ending the argument, so the
        // space inside the run is kept and the text after the closing quote joins on: prefix
        // xpost.
        QTest::newRow("quote inside an argument opens a run")
            << "pre\"fix x\"post y" << QStringList{"prefix xpost", "y"};
        QTest::newRow("closing quote then more text continues") << "\"a b\"c d" << QStringList{"a bc", "d"};
        QTest::newRow("escaped quote inside run") << "\"say \\\"hi\\\"\" next" << QStringList{"say \"hi\"", "next"};
        QTest::newRow("escaped apostrophe inside apostrophe run") << "'it\\'s' x" << QStringList{"it's", "x"};
        QTest::newRow("other quote inside run is copied") << "\"it's\" 'say \"x\"'" << QStringList{"it's", "say \"x\""};
        // The row's text is a\"b c. Outside a run the backslash is copied, and the quote still
        // opens a run that stays open to the end. The result is the single argument a\b c.
        QTest::newRow("backslash outside run is copied") << "a\\\"b c" << QStringList{"a\\b c"};
        // A backslash before a space is copied, giving dir\. A backslash at the very end of the
        // line is dropped. Row 31 shows that inside an open run the final backslash is kept
        // instead.
        QTest::newRow("trailing backslash dropped") << "dir\\ sub\\" << QStringList{"dir\\", "sub"};
        QTest::newRow("trailing backslash inside run kept") << "\"open\\" << QStringList{"open\\"};
        // A pair of quotes yields an empty argument, while runs of white space (rows 20 and 22)
        // yield nothing.
        QTest::newRow("empty quoted argument") << "a \"\" b" << QStringList{"a", "", "b"};
        QTest::newRow("unclosed run runs to the end") << "a \"b c" << QStringList{"a", "b c"};
    }
    void split()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, arguments);
        QCOMPARE(TApplication::splitCommandLine(line), arguments);
    }
};

QTEST_APPLESS_MAIN(TestCmdLine)
#include "tst_cmdline.moc"
