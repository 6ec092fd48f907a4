/*
 * Checks the three display options of a user CAN function: the values a new object starts with,
 * the hint text chosen from two of them, and how save and load carry them through XML. TFunction
 * answers the abstract members with fixed values so the base class can be built. setAllChanged
 * turns each of the three options from its default, so a round trip or a load shows whether it
 * took effect.
 */
#include <pandrel/usrcanfunction.h>

#include "xmltext.h"

#include <QtTest>

using namespace NS_Pandrel;
using NS_UTLib::TXmlLoader;
using NS_UTLib::TXmlWriter;

namespace {

class TFunction : public TQZUserCANFunction
{
public:
    QString getFunctionName() const override { return QStringLiteral("f"); }
    QString getFunctionDescription() const override { return QString(); }
    bool openFunction() override { return true; }
    void closeFunction() override {}
};

// Every option turned from its default.
void setAllChanged(TQZUserCANFunction& f)
{
    f.autodisplay = true;
    f.viewaswnd = false;
    f.dosel = true;
}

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

    // Each row is a pair of flags and the exact hint expected. A window names auto or menu opening
    // according to autodisplay, while a dialog keeps the menu text even with autodisplay set.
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

    void xmlRoundTrip()
    {
        TFunction f;
        setAllChanged(f);
        TXmlWriter writer(QStringLiteral("r"));
        f.save(writer, QStringLiteral("fn"));
        TXmlLoader loader(savedText(writer));
        TFunction back;
        back.load(loader, QStringLiteral("fn"));
        QVERIFY(back.autodisplay);
        QVERIFY(!back.viewaswnd);
        QVERIFY(back.dosel);
    }

    // A missing element must leave every option as it was, while an element with no attributes
    // resets each option to the default that defaults() checks.
    void loadMissingAttributesAndElement()
    {
        TFunction f;
        setAllChanged(f);
        TXmlLoader missing(QStringLiteral("<r><other/></r>"));
        f.load(missing, QStringLiteral("fn"));
        QVERIFY(f.autodisplay); // no element: unchanged
        QVERIFY(!f.viewaswnd);

        TXmlLoader bare(QStringLiteral("<r><fn/></r>"));
        f.load(bare, QStringLiteral("fn"));
        QVERIFY(!f.autodisplay);
        QVERIFY(f.viewaswnd);
        QVERIFY(!f.dosel);
    }
};

QTEST_APPLESS_MAIN(TestUsrCanFunction)
#include "tst_usrcanfunction.moc"
