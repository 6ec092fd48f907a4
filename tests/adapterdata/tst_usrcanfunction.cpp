#include <pandrel/usrcanfunction.h>

#include <QtTest>

using namespace NS_Pandrel;

namespace {

class TFunction : public TQZUserCANFunction
{
public:
    QString getFunctionName() const override { return QStringLiteral("f"); }
    QString getFunctionDescription() const override { return QString(); }
    bool openFunction() override { return true; }
    void closeFunction() override {}
};

} // namespace

class TestUsrCanFunction : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        TFunction const f;
        QVERIFY(!f.autodisplay);
        QVERIFY(f.viewaswnd);
        QVERIFY(!f.dosel);
        QVERIFY(!f.shouldKeepUsingFunction());
        QVERIFY(f.shouldListFunction());
    }

    void hintText_data()
    {
        QTest::addColumn<bool>("viewaswnd");
        QTest::addColumn<bool>("autodisplay");
        QTest::addColumn<QString>("hint");
        QTest::newRow("new function") << true << false << "window,opne by menu";
        QTest::newRow("window, auto") << true << true << "window,auto open";
        QTest::newRow("dialog") << false << false << "dialog,opne by menu";
        QTest::newRow("dialog, auto") << false << true << "dialog,opne by menu";
    }
    void hintText()
    {
        QFETCH(bool, viewaswnd);
        QFETCH(bool, autodisplay);
        QFETCH(QString, hint);
        TFunction f;
        f.viewaswnd = viewaswnd;
        f.autodisplay = autodisplay;
        QCOMPARE(f.getTextOfVslHintFunction(), hint);
    }
};

QTEST_APPLESS_MAIN(TestUsrCanFunction)
#include "tst_usrcanfunction.moc"
