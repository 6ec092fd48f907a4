#include <gvxclass/msgbox.h>

#include "modalhelper.h"

#include <quillon/imgconvert.h>

#include <QtTest>

using namespace NS_GvxClass;
using ECfm = NS_UTLib::TMsgBox::ECfmResult;

namespace {
QImage symbolOf(QLabel const* label)
{
    return label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage resourceSymbol(char const* name)
{
    return NS_UTLib::TImgConvert::buildPixmapFrmQRC(name).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
}

TFlessTextheading* titleBar(QWidget* box)
{
    return box->findChild<TFlessTextheading*>("widget");
}

enum EClose { BY_OK, BY_ESCAPE, BY_TITLE_BAR };

// Answers a question box as a user would; a null button is not offered.
void answer(QWidget* box, QString const& action, QPushButton* yes, QPushButton* no, QPushButton* cancel)
{
    if (action == "yes")
        QTest::mouseClick(yes, Qt::LeftButton);
    else if (action == "no")
        QTest::mouseClick(no, Qt::LeftButton);
    else if (action == "cancel" && cancel)
        QTest::mouseClick(cancel, Qt::LeftButton);
    else if (action == "enter")
        QTest::keyClick(box, Qt::Key_Return);
    else if (action == "escape")
        QTest::keyClick(box, Qt::Key_Escape);
    else
        QTest::mouseClick(titleBar(box)->m_pBNClose, Qt::LeftButton);
}
} // namespace

class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void infoAndWarning_data()
    {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("closeBy");
        QTest::newRow("message ok") << false << "message"
                                    << "msg_black" << int(BY_OK);
        QTest::newRow("message escape") << false << "message"
                                        << "msg_black" << int(BY_ESCAPE);
        QTest::newRow("warning ok") << true << "error"
                                    << "warn_black" << int(BY_OK);
        QTest::newRow("warning title bar") << true << "error"
                                           << "warn_black" << int(BY_TITLE_BAR);
    }
    void infoAndWarning()
    {
        QFETCH(bool, warning);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(int, closeBy);
        bool seen = false;
        onNextModal([&](QWidget* widget) {
            auto* box = qobject_cast<TMsgBox*>(widget);
            QVERIFY(box);
            seen = true;
            QCOMPARE(box->windowTitle(), title);
            QCOMPARE(titleBar(box)->getTitle(), title);
            QCOMPARE(box->m_pLBDisplay->text(), QString("Bus off on channel 1"));
            QCOMPARE(symbolOf(box->m_pLBPixmap), resourceSymbol(qPrintable(symbol)));
            QCOMPARE(box->m_pBNOK->text(), QString("OK(&O)"));
            QVERIFY(box->m_pBNOK->isDefault());
            if (closeBy == BY_OK)
                QTest::mouseClick(box->m_pBNOK, Qt::LeftButton);
            else if (closeBy == BY_ESCAPE)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(titleBar(box)->m_pBNClose, Qt::LeftButton);
        });
        if (warning)
            TMsgBox::warning("Bus off on channel 1");
        else
            TMsgBox::message("Bus off on channel 1");
        QVERIFY(seen);
    }

    void confirmation_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes") << "yes" << true;
        QTest::newRow("no") << "no" << false;
        QTest::newRow("enter takes yes") << "enter" << true;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("title bar close") << "close" << false;
    }
    void confirmation()
    {
        QFETCH(QString, action);
        QFETCH(bool, expected);
        onNextModal([&](QWidget* widget) {
            auto* box = qobject_cast<TCfmBox*>(widget);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("confirm"));
            QCOMPARE(titleBar(box)->getTitle(), QString("confirm"));
            QCOMPARE(symbolOf(box->m_pLBPixmap), resourceSymbol("question_black"));
            QCOMPARE(box->m_pBNYes->text(), QString("Yes(&O)"));
            QCOMPARE(box->m_pBNNo->text(), QString("No(&N)"));
            answer(box, action, box->m_pBNYes, box->m_pBNNo, nullptr);
        });
        QCOMPARE(TMsgBox::confirm("Overwrite the file?"), expected);
    }

    void question_data()
    {
        QTest::addColumn<int>("preselected");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        QTest::newRow("enter on preset yes") << 0 << "enter" << 0;
        QTest::newRow("enter on preset no") << 1 << "enter" << 1;
        QTest::newRow("enter on preset cancel") << 2 << "enter" << 2;
        QTest::newRow("other preset means cancel") << 7 << "enter" << 2;
        QTest::newRow("no click whatever the preset") << 0 << "no" << 1;
        QTest::newRow("yes click whatever the preset") << 1 << "yes" << 0;
        QTest::newRow("cancel click") << 0 << "cancel" << 2;
        QTest::newRow("escape") << 0 << "escape" << 2;
        QTest::newRow("title bar close") << 1 << "close" << 2;
    }
    void question()
    {
        QFETCH(int, preselected);
        QFETCH(QString, action);
        QFETCH(int, expected);
        onNextModal([&](QWidget* widget) {
            auto* box = qobject_cast<TQstBox*>(widget);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("confirm"));
            QCOMPARE(symbolOf(box->m_pLBPixmap), resourceSymbol("question_black"));
            QCOMPARE(box->m_pBNCancel->text(), QString("Cancel(&X)"));
            QPushButton* expectedDefault = preselected == 0   ? box->m_pBNYes
                                           : preselected == 1 ? box->m_pBNNo
                                                              : box->m_pBNCancel;
            for (QPushButton* button : {box->m_pBNYes, box->m_pBNNo, box->m_pBNCancel})
                QCOMPARE(button->isDefault(), button == expectedDefault);
            answer(box, action, box->m_pBNYes, box->m_pBNNo, box->m_pBNCancel);
        });
        QCOMPARE(int(TMsgBox::confirm("Save project before close?", static_cast<ECfm>(preselected))), expected);
    }
};

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
