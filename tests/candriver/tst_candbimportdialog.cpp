// The import question: what it reports, and the exclude box that follows the
// enumeration box.

#include <bexwall/candbimportdialog.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace NS_CANDriver;

class TestCANdbImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void acceptedUnchanged();
    void excludeFollowsEnumBox_data();
    void excludeFollowsEnumBox();
};

void TestCANdbImportDialog::acceptedUnchanged()
{
    TCANdbImportDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("select load content dialog"));
    // A zero-delay timer queues the click so that it runs inside exec's event loop; clicking
    // before exec would leave exec blocking.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.buttonBox->button(QDialogButtonBox::Ok)->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    bool exclude = false;
    // Defaults: messages are loaded, enumerations are not but the exclude flag reads true, units
    // are not loaded, and the exclude box is disabled.
    QVERIFY(dialog.shouldLoadCANdataID());
    QVERIFY(!dialog.shouldLoadEnumProperty(&exclude));
    QVERIFY(exclude);
    QVERIFY(!dialog.shouldLoadUnit());
    QVERIFY(!dialog.m_pBNExcludeEnumOfCsameName->isEnabled());
    // A null flag pointer is accepted and only the return value is given.
    QVERIFY(!dialog.shouldLoadEnumProperty(nullptr));
}

void TestCANdbImportDialog::excludeFollowsEnumBox_data()
{
    QTest::addColumn<int>("enumClicks");
    QTest::addColumn<bool>("uncheckExclude");
    QTest::addColumn<bool>("enumLoaded");
    QTest::addColumn<bool>("excludeEnabled");
    QTest::addColumn<bool>("excludeFlag");

    // One click checks the enumeration box, two clicks check and then uncheck it; the exclude
    // click, when given, falls between them.
    QTest::newRow("checked") << 1 << false << true << true << true;
    QTest::newRow("checked, exclude off") << 1 << true << true << true << false;
    QTest::newRow("checked and unchecked") << 2 << false << false << false << true;
    // Exclude turned off stays false once the box is disabled again.
    QTest::newRow("exclude off, then disabled") << 2 << true << false << false << false;
}

void TestCANdbImportDialog::excludeFollowsEnumBox()
{
    QFETCH(int, enumClicks);
    QFETCH(bool, uncheckExclude);
    QFETCH(bool, enumLoaded);
    QFETCH(bool, excludeEnabled);
    QFETCH(bool, excludeFlag);

    TCANdbImportDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.m_pBNLoadEumProperty, Qt::LeftButton);
    if (uncheckExclude)
        QTest::mouseClick(dialog.m_pBNExcludeEnumOfCsameName, Qt::LeftButton);
    // Starts at 1 because the first click happened above, before the optional exclude click.
    for (int i = 1; i < enumClicks; ++i)
        QTest::mouseClick(dialog.m_pBNLoadEumProperty, Qt::LeftButton);

    // Starting from the opposite value proves shouldLoadEnumProperty wrote the flag.
    bool exclude = !excludeFlag;
    QCOMPARE(dialog.shouldLoadEnumProperty(&exclude), enumLoaded);
    QCOMPARE(exclude, excludeFlag);
    QCOMPARE(dialog.m_pBNExcludeEnumOfCsameName->isEnabled(), excludeEnabled);
    QVERIFY(dialog.shouldLoadCANdataID());
}

QTEST_MAIN(TestCANdbImportDialog)
#include "tst_candbimportdialog.moc"
