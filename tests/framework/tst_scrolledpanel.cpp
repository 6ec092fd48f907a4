// The wheel over a scrolled panel: where it passes over a field (a combo
// box, a spin box, a slider, also one the panel got later) the panel
// scrolls and the field keeps its value and takes no focus; a field the
// user gave focus to takes the wheel; a list on the panel keeps its own
// wheel.

#include <gvxclass/widget.h>

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include "wheelturn.h"

using NS_GvxClass::makeScrolledPanel;

namespace {

// A field of the kind, away from its ends, and the property that holds its
// value.
QWidget* makeField(QString const& kind, QByteArray* value)
{
    *value = "value";
    if (kind.endsWith(QLatin1String("combo box"))) {
        auto* combo = new QComboBox;
        combo->setEditable(kind.startsWith(QLatin1String("editable")));
        for (int i = 0; i < 10; ++i)
            combo->addItem(QString::number(i));
        combo->setCurrentIndex(5);
        *value = "currentIndex";
        return combo;
    }
    if (kind == QLatin1String("spin box")) {
        auto* spin = new QSpinBox;
        spin->setRange(0, 100);
        spin->setValue(50);
        return spin;
    }
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(50);
    return slider;
}

} // namespace

class TstScrolledPanel : public QObject
{
    Q_OBJECT

private slots:
    void wheelOverField_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("later");
        for (char const* kind : {"combo box", "editable combo box", "spin box", "slider"}) {
            QTest::newRow(kind) << kind << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 added later").arg(kind))) << kind << true;
        }
    }

    void wheelOverField()
    {
        QFETCH(QString, kind);
        QFETCH(bool, later);
        // A panel far taller than its sight: the field in the middle, a list
        // below it.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addSpacing(500);
        QByteArray value;
        QWidget* field = later ? nullptr : makeField(kind, &value);
        if (field)
            column->addWidget(field);
        column->addSpacing(500);
        auto* list = new QListWidget;
        for (int i = 0; i < 100; ++i)
            list->addItem(QString::number(i));
        list->setFixedHeight(150);
        column->addWidget(list);
        column->addSpacing(500);
        QScrollArea* area = makeScrolledPanel(content);
        layout->addWidget(area);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (later) {
            // As a panel that fills itself: a group of fields on a shown panel.
            auto* group = new QGroupBox(QStringLiteral("later"));
            field = makeField(kind, &value);
            (new QVBoxLayout(group))->addWidget(field);
            column->insertWidget(1, group);
            QTRY_VERIFY(field->isVisible());
        }
        // The focus elsewhere, as after a click on the list (the window gave
        // it to its first field).
        list->setFocus(Qt::MouseFocusReason);
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(field->mapTo(content, field->rect().center()).y() - area->viewport()->height() / 2);
        const int shown = bar->value();
        QVERIFY(shown > bar->minimum() && shown < bar->maximum());
        const QVariant before = field->property(value);

        // Not focused: the panel scrolls, the field stays as it was and
        // takes no focus.
        turnWheelOver(field, -1);
        QVERIFY2(bar->value() > shown, qPrintable(QStringLiteral("%1 -> %2").arg(shown).arg(bar->value())));
        QCOMPARE(field->property(value), before);
        QVERIFY(!field->hasFocus());
        turnWheelOver(field, 1);
        QCOMPARE(bar->value(), shown);
        QCOMPARE(field->property(value), before);

        // Focused by the program, as a view gives its first field focus when
        // it opens: the user did not choose it, the panel scrolls.
        field->setFocus();
        QVERIFY(field->hasFocus());
        turnWheelOver(field, -1);
        QVERIFY(bar->value() > shown);
        QCOMPARE(field->property(value), before);
        bar->setValue(shown);

        // Tabbed into: the field takes the wheel.
        list->setFocus(Qt::MouseFocusReason);
        for (int press = 0; press < 5 && !field->hasFocus(); ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(field->hasFocus());
        QCOMPARE(bar->value(), shown);
        turnWheelOver(field, -1);
        QCOMPARE(bar->value(), shown);
        QVERIFY(field->property(value) != before);

        // A list on the panel scrolls itself.
        bar->setValue(list->mapTo(content, list->rect().center()).y() - area->viewport()->height() / 2);
        const int atList = bar->value();
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        turnWheelOver(list->viewport(), -1);
        QVERIFY(list->verticalScrollBar()->value() > 0);
        QCOMPARE(bar->value(), atList);
    }
};

QTEST_MAIN(TstScrolledPanel)

#include "tst_scrolledpanel.moc"
