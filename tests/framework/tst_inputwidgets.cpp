/*
 * Checks the input widgets by feeding them real mouse and key events and spying on their signals.
 * TSlider holds a QSlider or a QDial chosen by its type. The spin boxes finish an edit on each
 * arrow step. TNumLineEditFreeFmtINT parses and range-checks typed integers. TAlignComboBox pairs
 * its nine rows with alignment values and notifies on changes. Widgets that need real geometry are
 * shown and waited on before events are sent.
 */
#include <gvxclass/inputwidgets.h>

#include <QApplication>
#include <QDial>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

// Builds the event by hand so that move events carry the held button state, which the slider needs
// in order to treat them as a drag.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QRect sliderHandle(QSlider* slider)
{
    // Asks the style for the handle rectangle using the slider's current state, so the press lands
    // on the handle under any style.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = false;
    option.subControls = QStyle::SC_All;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

QRect upArrow(QAbstractSpinBox* box)
{
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = box->buttonSymbols();
    // Both step directions are marked enabled so the style lays out the up button as active.
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = box->hasFrame();
    return box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box);
}

} // namespace

class TestInputWidgets : public QObject
{
    Q_OBJECT

private slots:
    void pageSteps_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("page");
        // SLD_SLIDER is type 0, and any other type, even 7, builds a dial. A dial's page step is
        // five single steps, while a slider's page step equals its single step.
        QTest::newRow("dial") << int(TSlider::SLD_DIAL) << 3 << 15;
        QTest::newRow("slider") << int(TSlider::SLD_SLIDER) << 3 << 3;
        QTest::newRow("another dial type") << 7 << 2 << 10;
    }
    void pageSteps()
    {
        QFETCH(int, type);
        QFETCH(int, single);
        QFETCH(int, page);
        TSlider slider(static_cast<TSlider::ESldType>(type), Qt::Vertical);
        slider.setFactorOfIncrement(single);
        QCOMPARE(slider.control()->singleStep(), single);
        QCOMPARE(slider.control()->pageStep(), page);
        QCOMPARE(qobject_cast<QDial*>(slider.control()) != nullptr, type != 0);
        // Tracking is off for both kinds, so the value changes only when the handle is released.
        QVERIFY(!slider.control()->hasTracking());
        if (auto* dial = qobject_cast<QDial*>(slider.control())) {
            QVERIFY(dial->notchesVisible());
            QVERIFY(!dial->wrapping());
        } else {
            QCOMPARE(static_cast<QSlider*>(slider.control())->orientation(), Qt::Vertical);
        }
    }

    // Dragging the handle reports the value once, when it is let go.
    void sliderReportsOnRelease()
    {
        TSlider frame(TSlider::SLD_SLIDER, Qt::Horizontal);
        auto* slider = static_cast<QSlider*>(frame.control());
        slider->setRange(0, 100);
        frame.resize(220, 30);
        frame.show();
        // Waits for the window to be exposed so the style reports the handle at its real place.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QSignalSpy notified(&frame, &TSlider::sgnlValNotify);

        const QPoint start = sliderHandle(slider).center();
        sendMouse(slider, QEvent::MouseButtonPress, start, Qt::LeftButton);
        // Moves of 10 to 100 pixels shift sliderPosition; with tracking off, the value and the
        // notify signal wait for the release.
        for (int dx = 10; dx <= 100; dx += 10)
            sendMouse(slider, QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
        QCOMPARE(notified.count(), 0);
        QVERIFY(slider->sliderPosition() > 0);
        sendMouse(slider, QEvent::MouseButtonRelease, start + QPoint(100, 0), Qt::NoButton);
        QCOMPARE(notified.count(), 1);
        // The single notification carries the value the slider settled on.
        QCOMPARE(notified.at(0).at(0).toInt(), slider->value());
        QVERIFY(slider->value() > 0);
    }

    // An arrow click is a finished edit; leaving the box is another one.
    void spinBoxArrowFinishesTheEdit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("TSpinBox") << 0;
        QTest::newRow("TFSpinBox") << 1;
        QTest::newRow("TISpinBox") << 2;
    }
    void spinBoxArrowFinishesTheEdit()
    {
        QFETCH(int, kind);
        QWidget window;
        // One case per spin box class, each placed beside a line edit that later takes focus away.
        QAbstractSpinBox* box = kind == 0   ? static_cast<QAbstractSpinBox*>(new TSpinBox(&window))
                                : kind == 1 ? static_cast<QAbstractSpinBox*>(new TFSpinBox(&window))
                                            : static_cast<QAbstractSpinBox*>(new TISpinBox(&window));
        box->setGeometry(0, 0, 100, 26);
        auto* other = new QLineEdit(&window);
        other->setGeometry(0, 40, 100, 26);
        window.resize(120, 80);
        window.show();
        // Focus and focus-out need an active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QSignalSpy finished(box, &QAbstractSpinBox::editingFinished);

        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, upArrow(box).center());
        QCOMPARE(finished.count(), 1);
        // Reading the text as a double lets one check cover both the integer and the decimal
        // boxes.
        QCOMPARE(box->text().toDouble(), 1.0);

        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(finished.count(), 2);

        other->setFocus();
        // Focus-out may arrive after the call returns, so the count is polled.
        QTRY_COMPARE(finished.count(), 3);
    }

    void relaysUnderFrameworkNames()
    {
        TSpinBox_INT spin;
        QSignalSpy value(&spin, &TSpinBox_INT::sgnlValueChanged);
        // Each relay fires once per change, with the new value or index.
        spin.setValue(7);
        QCOMPARE(value.count(), 1);
        QCOMPARE(value.at(0).at(0).toInt(), 7);

        TComboBox combo;
        combo.addItems({"a", "b"});
        QSignalSpy index(&combo, &TComboBox::sgnlIndexChanged);
        combo.setCurrentIndex(1);
        QCOMPARE(index.count(), 1);
        QCOMPARE(index.at(0).at(0).toInt(), 1);
    }

    void numberLineEditKeepsInputMethodsAway()
    {
        TNumLineEdit edit;
        QCOMPARE(int(edit.inputMethodHints()), 0xE0000);
        QVERIFY(!edit.validator());
    }

    void rangeCheckedInteger_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qlonglong>("lower");
        QTest::addColumn<qlonglong>("upper");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qlonglong>("value");
        const qlonglong max = 2147483647;
        QTest::newRow("blanks around 12") << "  12 " << 0LL << max << "" << 12LL;
        // The default bounds are 0 and 2147483647. A refusal returns the message and leaves out at
        // 99; success returns an empty string.
        QTest::newRow("-1 below the defaults") << "-1" << 0LL << max << "Data must be 0~2147483647!" << 99LL;
        QTest::newRow("hexadecimal") << "0x10" << 0LL << max << "" << 16LL;
        // The upper bound is inclusive: 5 is taken for -5~5, while 6 is refused.
        QTest::newRow("upper limit kept") << "5" << -5LL << 5LL << "" << 5LL;
        QTest::newRow("above the upper limit") << "6" << -5LL << 5LL << "Data must be -5~5!" << 99LL;
        QTest::newRow("not an integer") << "1.5" << 0LL << max << "Data should be int type!" << 99LL;
    }
    void rangeCheckedInteger()
    {
        QFETCH(QString, typed);
        QFETCH(qlonglong, lower);
        QFETCH(qlonglong, upper);
        QFETCH(QString, message);
        QFETCH(qlonglong, value);
        TNumLineEditFreeFmtINT edit;
        // init is called only for other ranges, so the rows with the default bounds test the
        // widget as built.
        if (lower != 0 || upper != 2147483647)
            edit.init(lower, upper);
        QTest::keyClicks(&edit, typed);
        long long out = 99;
        QCOMPARE(edit.result(out), message);
        QCOMPARE(out, value);
    }

    void alignments()
    {
        TAlignComboBox combo;
        // Values pair with texts row by row, top to bottom and left to right.
        const QList<int> values{33, 36, 34, 129, 132, 130, 65, 68, 66};
        const QStringList texts{"top-left",      "top-h-center",      "top-right",
                                "v-center-left", "v-center-h-center", "v-center-right",
                                "bottom-left",   "bottom-h-center",   "bottom-right"};
        QCOMPARE(combo.count(), 9);
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(combo.itemData(i, Qt::UserRole).toInt(), values.at(i));
            QCOMPARE(combo.itemText(i), texts.at(i));
        }
    }

    void setAlign_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("reported");
        // A value with no row leaves the index at 0 silently, and 33 is already current, so
        // neither notifies; a real change notifies once with the value.
        QTest::newRow("no such item: 7") << 7 << 0 << 0;
        QTest::newRow("centred: 132") << 132 << 4 << 1;
        QTest::newRow("bottom-right: 66") << 66 << 8 << 1;
        QTest::newRow("first, already current: 33") << 33 << 0 << 0;
    }
    void setAlign()
    {
        QFETCH(int, align);
        QFETCH(int, index);
        QFETCH(int, reported);
        TAlignComboBox combo;
        QCOMPARE(combo.getAlign(), 33);
        QSignalSpy notified(&combo, &TAlignComboBox::sgnlAlignNotify);
        combo.setAlign(align);
        QCOMPARE(combo.currentIndex(), index);
        QCOMPARE(notified.count(), reported);
        if (reported)
            QCOMPARE(notified.at(0).at(0).toInt(), align);
    }

    void alignChosenByKey()
    {
        TAlignComboBox combo;
        QSignalSpy notified(&combo, &TAlignComboBox::sgnlAlignNotify);
        // Down moves from the first row to the second, so a keyboard change notifies too, here
        // with 36.
        QTest::keyClick(&combo, Qt::Key_Down);
        QCOMPARE(notified.count(), 1);
        QCOMPARE(notified.at(0).at(0).toInt(), 36);
        QCOMPARE(combo.getAlign(), 36);
    }
};

QTEST_MAIN(TestInputWidgets)

#include "tst_inputwidgets.moc"
