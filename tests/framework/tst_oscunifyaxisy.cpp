// The dialog that unifies the curves' Y axes: typed ranges, the ranges taken
// from the canvas's current curve, the displayed part and the full data,
// ticking, the list following the model, the greyed display-part command,
// the error box and its silence, and how closing it lets go of its owner.

#include <gvxclass/mntsgnlview.h>
#include <gvxclass/oscunifyaxisy.h>

#include <QPointer>
#include <QtTest>

#include "catchapp.h"

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;

namespace {

// Gives the tests the TCatchApp behind the application singleton; its take(), errors and parents
// show which message boxes the dialog raised and over which widget.
TCatchApp* app()
{
    return static_cast<TCatchApp*>(TApplication::inst());
}

// The exact text a command is expected to report when it has nothing to adjust; noTarget compares
// the recorded errors against a list holding only this string.
QString const kNoTarget = TCatchApp::errMsgText("please check the adjust target", NS_UTLib::TMsgBox::EMsgType(0));

// Three curves "a", "b", "c" and a canvas over them; `samples` steps, the
// k-th curve's value at step i is (k + 1) * i, a stopped recording.
struct RFixture
{
    // Worked example for samples = 5: curve "b" (k = 1) receives 0, 2, 4, 6, 8, and each step
    // moves the data clock 1000 further and the canvas one step. Both are stopped before the
    // dialog is built, so it opens with its display-part command enabled (see greyedWhileRunning).
    explicit RFixture(int samples = 0)
        : data(65530, true)
    {
        // Every curve starts with the range -100..100, which range(k) prints as "100 -100"; the
        // tests use that string to prove a curve was left alone.
        for (char const* name : {"a", "b", "c"})
            data.append(QString::fromLatin1(name), -100, 100);
        canvas.init(&data);
        canvas.resize(640, 400);
        data.start();
        canvas.start();
        for (int i = 0; i < samples; ++i) {
            for (int k = 0; k < 3; ++k)
                data.curve(k)->update(double((k + 1) * i));
            data.forward(quint64(i + 1) * 1000);
            canvas.forward();
        }
        data.stop();
        canvas.stop();
        // The dialog is given the address of `dialog` and clears it when destroyed, as closing and
        // greyedWhileRunning check. Once the dialog has gone, the destructor below deletes a null
        // pointer.
        dialog = new TOscilloUnifyAxisYDialog(&data, &canvas, &dialog);
    }
    ~RFixture() { delete dialog; }

    // Rows are top-level indexes of the list, which follows curve order; the check box is in
    // column 0.
    void tick(QList<int> const& rows)
    {
        for (int row : rows)
            dialog->m_pTWOscval->topLevelItem(row)->setCheckState(0, Qt::Checked);
    }
    // Indexes come back in ascending row order, so comparisons against literal lists depend on
    // that order.
    QList<int> ticked() const
    {
        QList<int> rows;
        for (int i = 0; i < dialog->m_pTWOscval->topLevelItemCount(); ++i) {
            if (dialog->m_pTWOscval->topLevelItem(i)->checkState(0) == Qt::Checked)
                rows.append(i);
        }
        return rows;
    }
    QStringList names() const
    {
        QStringList shown;
        for (int i = 0; i < dialog->m_pTWOscval->topLevelItemCount(); ++i)
            shown << dialog->m_pTWOscval->topLevelItem(i)->text(0);
        return shown;
    }
    // QString::arg(double) uses the shortest general form, so 100.0 prints as "100", 12.25 as
    // "12.25" and -3.0 as "-3"; max comes first, then min.
    QString range(int k) const { return QStringLiteral("%1 %2").arg(data.curve(k)->max).arg(data.curve(k)->min); }

    TOscData data;
    TMntsgnlView canvas;
    TOscilloUnifyAxisYDialog* dialog = nullptr;
};

} // namespace

class TstOscUnifyAxisY : public QObject
{
    Q_OBJECT

private slots:
    // take() is called before each test so its later checks on take(), errors and parents see only
    // what that test produced.
    void init() { app()->take(); }
    void form();
    void confirm_data();
    void confirm();
    void noTarget_data();
    void noTarget();
    void selAllAndConvert();
    void listFollowsCurves();
    void greyedWhileRunning();
    void displayPart_data();
    void displayPart();
    void fullData();
    void currentAxis();
    void closing_data();
    void closing();
};

void TstOscUnifyAxisY::form()
{
    RFixture f;
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("unify axis y"));
    QCOMPARE(f.dialog->widget->getTitle(), QStringLiteral("unify axis y"));
    QCOMPARE(f.dialog->m_pTWOscval->columnCount(), 1);
    QCOMPARE(f.dialog->m_pTWOscval->headerItem()->text(0), QStringLiteral("item"));
    QCOMPARE(f.names(), (QStringList{"a", "b", "c"}));
    QVERIFY(f.ticked().isEmpty());
    QCOMPARE(f.dialog->m_pSBMax->value(), 100.0);
    QCOMPARE(f.dialog->m_pSBMin->value(), 0.0);
    QCOMPARE(f.dialog->m_pSBMax->decimals(), 3);
    QCOMPARE(f.dialog->m_pSBMin->minimum(), -99999999999.0);
    QVERIFY(f.dialog->testAttribute(Qt::WA_DeleteOnClose));
    // The focus chain as the form gives it.
    QList<QWidget*> const chain{
        f.dialog->m_pTWOscval,         f.dialog->m_pSBMax,       f.dialog->m_pSBMin, f.dialog->m_pBNUseUsersel,
        f.dialog->m_pBNUnifyByCurrent, f.dialog->m_pBNUnifyByAll};
    // Each widget's next focus stop, skipping focus proxies and widgets that take no focus, must
    // be the next entry in the chain; any reordering of the form's tab sequence fails here.
    for (int i = 0; i + 1 < chain.size(); ++i) {
        QWidget* next = chain.at(i)->nextInFocusChain();
        while (next->focusProxy() || next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        QCOMPARE(next, chain.at(i + 1));
    }
}

// When max is not above min, the expected result raises max to min + 1 and shows it back in the
// max spin box: 5 and 5 gives "6 5", and -2 against 7.5 gives 8.5. An ordered pair is applied as
// typed.
void TstOscUnifyAxisY::confirm_data()
{
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("min");
    QTest::addColumn<QString>("range");
    QTest::addColumn<double>("shownMax");
    QTest::newRow("5 and 5") << 5.0 << 5.0 << "6 5" << 6.0;
    QTest::newRow("min above max") << -2.0 << 7.5 << "8.5 7.5" << 8.5;
    QTest::newRow("in order") << 12.25 << -3.0 << "12.25 -3" << 12.25;
}

void TstOscUnifyAxisY::confirm()
{
    QFETCH(double, max);
    QFETCH(double, min);
    RFixture f;
    // Only "b" is ticked, so the range goes to curve 1 alone.
    f.tick({1});
    f.dialog->m_pSBMax->setValue(max);
    f.dialog->m_pSBMin->setValue(min);
    QTest::mouseClick(f.dialog->m_pBNAccept, Qt::LeftButton);
    QTEST(f.range(1), "range");
    QTEST(f.dialog->m_pSBMax->value(), "shownMax");
    // Unticked curves keep their range; nothing was said.
    QCOMPARE(f.range(0), QStringLiteral("100 -100"));
    QCOMPARE(f.range(2), QStringLiteral("100 -100"));
    QVERIFY(app()->take().isEmpty());
}

// command picks the button, withCurrent makes "c" the canvas's current curve, samples feeds the
// fixture, and error says whether the no-target message must appear. Nothing is ticked except in
// the last row. So confirm, current axis and full data complain, while current axis without a
// current curve and display part stay silent.
void TstOscUnifyAxisY::noTarget_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("withCurrent");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("error");
    QTest::newRow("confirm") << "confirm" << false << 5 << true;
    QTest::newRow("current axis") << "current" << true << 5 << true;
    QTest::newRow("current axis, no current curve") << "current" << false << 5 << false;
    QTest::newRow("full data") << "full" << false << 5 << true;
    QTest::newRow("display part") << "display" << true << 5 << false;
    QTest::newRow("display part, no samples") << "display" << true << 0 << false;
}

void TstOscUnifyAxisY::noTarget()
{
    QFETCH(QString, command);
    QFETCH(bool, withCurrent);
    QFETCH(int, samples);
    QFETCH(bool, error);
    RFixture f(samples);
    if (withCurrent)
        f.canvas.setMntdataCRT(f.data.curve(2));
    // This gives "c" a range unlike every other curve, which shows whether any command wrote to
    // it; the last check expects "40 -100" untouched even when "c" is the current curve.
    f.data.curve(2)->max = 40;
    if (command == "display") {
        // Nothing ticked, or ticked without samples: silent either way.
        if (samples == 0)
            f.tick({0, 1, 2});
        QTest::mouseClick(f.dialog->m_pBNUnifyByCurrent, Qt::LeftButton);
    } else {
        // "current" maps to m_pBNUseUsersel and anything else here to m_pBNUnifyByAll; the
        // display-part command is m_pBNUnifyByCurrent, handled above.
        QPushButton* button = command == "confirm"   ? f.dialog->m_pBNAccept
                              : command == "current" ? f.dialog->m_pBNUseUsersel
                                                     : f.dialog->m_pBNUnifyByAll;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(app()->errors, error ? QStringList{kNoTarget} : QStringList());
    if (error)
        QCOMPARE(app()->parents, QList<QWidget*>{f.dialog});
    QCOMPARE(f.range(0), QStringLiteral("100 -100"));
    QCOMPARE(f.range(2), QStringLiteral("40 -100"));
}

// Convert inverts every tick: {0} becomes {1, 2}, and after select-all it clears them all.
// targets() lists the ticked curves in row order.
void TstOscUnifyAxisY::selAllAndConvert()
{
    RFixture f;
    f.tick({0});
    QTest::mouseClick(f.dialog->m_pBNCselCvt, Qt::LeftButton);
    QCOMPARE(f.ticked(), (QList<int>{1, 2}));
    QCOMPARE(f.dialog->targets(), (QList<RMntdata*>{f.data.curve(1), f.data.curve(2)}));
    QTest::mouseClick(f.dialog->m_pBNCselAll, Qt::LeftButton);
    QCOMPARE(f.ticked(), (QList<int>{0, 1, 2}));
    QTest::mouseClick(f.dialog->m_pBNCselCvt, Qt::LeftButton);
    QVERIFY(f.ticked().isEmpty());
}

void TstOscUnifyAxisY::listFollowsCurves()
{
    RFixture f;
    f.tick({0, 2});
    // An added curve comes at the end, unticked; the ticks stay.
    RMntdata* added = f.data.append(QStringLiteral("d"), 0, 1);
    QCOMPARE(f.names(), (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(f.ticked(), (QList<int>{0, 2}));
    QCOMPARE(f.dialog->targets(), (QList<RMntdata*>{f.data.curve(0), f.data.curve(2)}));
    // A removal rebuilds the list with every row unticked.
    f.data.remove(f.data.curve(1));
    QCOMPARE(f.names(), (QStringList{"a", "c", "d"}));
    QVERIFY(f.ticked().isEmpty());
    f.tick({2});
    // After the removal "d" sits at row 2, so ticking that row targets the curve added above.
    QCOMPARE(f.dialog->targets(), QList<RMntdata*>{added});
}

void TstOscUnifyAxisY::greyedWhileRunning()
{
    RFixture f;
    QVERIFY(f.dialog->m_pBNUnifyByCurrent->isEnabled());
    // Starting the data alone, with the canvas left stopped, is enough to grey the display-part
    // command.
    f.data.start();
    QVERIFY(!f.dialog->m_pBNUnifyByCurrent->isEnabled());
    // The other commands stay available.
    QVERIFY(f.dialog->m_pBNUnifyByAll->isEnabled() && f.dialog->m_pBNAccept->isEnabled());
    QVERIFY(f.dialog->m_pBNUseUsersel->isEnabled());
    // A dialog opened during acquisition starts greyed out.
    TOscilloUnifyAxisYDialog* second = nullptr;
    second = new TOscilloUnifyAxisYDialog(&f.data, &f.canvas, &second);
    QVERIFY(!second->m_pBNUnifyByCurrent->isEnabled());
    f.data.stop();
    QVERIFY(f.dialog->m_pBNUnifyByCurrent->isEnabled());
    QVERIFY(second->m_pBNUnifyByCurrent->isEnabled());
    delete second;
    // Deleting the second dialog cleared `second` through the pointer passed at construction.
    QVERIFY(!second);
}

void TstOscUnifyAxisY::displayPart_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("range");
    // Shown: indexes 10..30 of 40. "b" (2i) gives 20..60, "c" (3i) 30..90;
    // "a" has no active sample in view and is skipped but set too.
    QTest::newRow("b alone") << QList<int>{1} << "60 20";
    // Ranges combine across the ticked curves: the minimum of b's 20 and c's 30, and the maximum
    // of b's 60 and c's 90.
    QTest::newRow("b and c") << QList<int>{1, 2} << "90 20";
    QTest::newRow("a lacks a sample, b gives the range") << QList<int>{0, 1} << "60 20";
}

void TstOscUnifyAxisY::displayPart()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, range);
    RFixture f(40);
    // With "a" discarded at index 0, the data rows expect it to add nothing to the computed range,
    // yet it still receives that range.
    f.data.curve(0)->discard(0);
    f.canvas.axisX().firstIndex = 10;
    f.canvas.axisX().lastOffset = 20;
    f.tick(rows);
    QTest::mouseClick(f.dialog->m_pBNUnifyByCurrent, Qt::LeftButton);
    for (int row : rows)
        QCOMPARE(f.range(row), range);
    // The spin boxes are updated to the range that was applied.
    QCOMPARE(QStringLiteral("%1 %2").arg(f.dialog->m_pSBMax->value()).arg(f.dialog->m_pSBMin->value()), range);
    QVERIFY(app()->take().isEmpty());
}

void TstOscUnifyAxisY::fullData()
{
    RFixture f(40);
    f.tick({0, 1});
    // Over all 40 steps both ticked curves start at 0, and "b" reaches 2·39 = 78, which becomes
    // the common max.
    QTest::mouseClick(f.dialog->m_pBNUnifyByAll, Qt::LeftButton);
    // "a" ran 0..39, "b" 0..78.
    QCOMPARE(f.range(0), QStringLiteral("78 0"));
    QCOMPARE(f.range(1), QStringLiteral("78 0"));
    // "c" was not ticked and keeps its original range.
    QCOMPARE(f.range(2), QStringLiteral("100 -100"));
    QCOMPARE(f.dialog->m_pSBMax->value(), 78.0);
}

void TstOscUnifyAxisY::currentAxis()
{
    RFixture f(5);
    f.data.curve(2)->max = 7.5;
    f.data.curve(2)->min = -2.25;
    f.canvas.setMntdataCRT(f.data.curve(2));
    f.tick({0});
    // The current-axis command copies the current curve's range to every ticked row and into the
    // spin boxes; unticked "b" stays as it was.
    QTest::mouseClick(f.dialog->m_pBNUseUsersel, Qt::LeftButton);
    QCOMPARE(f.range(0), QStringLiteral("7.5 -2.25"));
    QCOMPARE(f.dialog->m_pSBMin->value(), -2.25);
    QCOMPARE(f.range(1), QStringLiteral("100 -100"));
}

void TstOscUnifyAxisY::closing_data()
{
    QTest::addColumn<bool>("byTitleBar");
    QTest::newRow("title bar") << true;
    QTest::newRow("deleted") << false;
}

void TstOscUnifyAxisY::closing()
{
    QFETCH(bool, byTitleBar);
    RFixture f;
    f.dialog->show();
    QPointer<TOscilloUnifyAxisYDialog> watched(f.dialog);
    if (byTitleBar) {
        QTest::mouseClick(f.dialog->widget->m_pBNClose, Qt::LeftButton);
        // WA_DeleteOnClose schedules the deletion with deleteLater, so the deferred delete is
        // forced here before the pointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
        delete f.dialog;
    }
    // Both the QPointer and the fixture's own pointer must be null, and the second is cleared by
    // the dialog itself.
    QVERIFY(!watched);
    QVERIFY(!f.dialog);
    // No longer an observer: the model's notifications reach nothing.
    f.data.start();
    f.data.append(QStringLiteral("d"), 0, 1);
    f.data.stop();
}

int main(int argc, char** argv)
{
    // The application object must exist before the tests run, since app() and every widget depend
    // on it.
    TCatchApp application(argc, argv, 0, QStringLiteral("oscunifyaxisy"));
    TstOscUnifyAxisY test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_oscunifyaxisy.moc"
