/*
 * Wraps Qt input controls so that user edits come out as signals. TSlider puts either a QSlider or
 * a notched, non-wrapping QDial into a margin-free layout and forwards each committed value as
 * sgnlValNotify. The three spin box subclasses emit editingFinished after every arrow, wheel or
 * page step, so a step counts as a finished edit. TNumLineEditFreeFmtINT keeps bounds set by init
 * and checks its trimmed text against them in result. TAlignComboBox maps nine named entries to Qt
 * alignment flag pairs that it stores as item data.
 */
#include <gvxclass/inputwidgets.h>

#include <quillon/fmtval.h>

#include <QDial>
#include <QSlider>
#include <QVBoxLayout>

namespace NS_GvxClass {

// ---- slider ----

TSlider::TSlider(ESldType type, Qt::Orientation orientation, QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // SLD_SLIDER gets a page step equal to its single step; any other type gets a dial whose page
    // step is five single steps.
    if (type == SLD_SLIDER) {
        m_control = new QSlider(orientation, this);
        m_pageFactor = 1;
    } else {
        auto* dial = new QDial(this);
        dial->setNotchesVisible(true);
        dial->setWrapping(false);
        m_control = dial;
        m_pageFactor = 5;
    }
    // With tracking off, valueChanged fires when a drag is released rather than on every pixel, so
    // sgnlValNotify is not flooded during a drag.
    m_control->setTracking(false);
    layout->addWidget(m_control);
    connect(m_control, &QAbstractSlider::valueChanged, this, &TSlider::slotValueChanged);
}

void TSlider::setFactorOfIncrement(int n)
{
    m_control->setSingleStep(n);
    // Example: n = 2 on a dial gives a single step of 2 and a page step of 10; on a slider both
    // are 2.
    m_control->setPageStep(n * m_pageFactor);
}

void TSlider::slotValueChanged(int value)
{
    emit sgnlValNotify(value);
}

// ---- spin boxes ----

TSpinBox::TSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
}

void TSpinBox::stepBy(int steps)
{
    // The base class changes the value first, so listeners of editingFinished read the stepped
    // value.
    QDoubleSpinBox::stepBy(steps);
    emit editingFinished();
}

TFSpinBox::TFSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
}

void TFSpinBox::stepBy(int steps)
{
    QDoubleSpinBox::stepBy(steps);
    emit editingFinished();
}

TISpinBox::TISpinBox(QWidget* parent)
    : QSpinBox(parent)
{
}

void TISpinBox::stepBy(int steps)
{
    QSpinBox::stepBy(steps);
    emit editingFinished();
}

TSpinBox_INT::TSpinBox_INT(QWidget* parent)
    : QSpinBox(parent)
{
    // Re-emits the int overload of valueChanged as sgnlValueChanged.
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this, &TSpinBox_INT::sgnlValueChanged);
}

TComboBox::TComboBox(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TComboBox::sgnlIndexChanged);
}

// ---- number line edits ----

TNumLineEdit::TNumLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhUppercaseOnly | Qt::ImhLowercaseOnly);
}

TNumLineEditFreeFmtINT::TNumLineEditFreeFmtINT(QWidget* parent)
    : TNumLineEdit(parent)
{
}

// result reads these bounds, so init must run before result is used.
void TNumLineEditFreeFmtINT::init(long long lower, long long upper)
{
    m_lower = lower;
    m_upper = upper;
}

QString TNumLineEditFreeFmtINT::result(long long& out) const
{
    // Leading and trailing spaces are dropped before the text is checked against the stored
    // bounds.
    return TFmtVal::getIntValByLimitCheck(m_lower, m_upper, text().trimmed(), out);
}

// ---- alignments ----

TAlignComboBox::TAlignComboBox(QWidget* parent)
    : QComboBox(parent)
{
    const struct
    {
        const char* text;
        int value;
    } items[] = {
        {QT_TR_NOOP("top-left"), Qt::AlignTop | Qt::AlignLeft},
        {QT_TR_NOOP("top-h-center"), Qt::AlignTop | Qt::AlignHCenter},
        {QT_TR_NOOP("top-right"), Qt::AlignTop | Qt::AlignRight},
        {QT_TR_NOOP("v-center-left"), Qt::AlignVCenter | Qt::AlignLeft},
        {QT_TR_NOOP("v-center-h-center"), Qt::AlignVCenter | Qt::AlignHCenter},
        {QT_TR_NOOP("v-center-right"), Qt::AlignVCenter | Qt::AlignRight},
        {QT_TR_NOOP("bottom-left"), Qt::AlignBottom | Qt::AlignLeft},
        {QT_TR_NOOP("bottom-h-center"), Qt::AlignBottom | Qt::AlignHCenter},
        {QT_TR_NOOP("bottom-right"), Qt::AlignBottom | Qt::AlignRight},
    };
    // Each entry stores its flag pair as Qt::UserRole data, which setAlign searches and getAlign
    // reads back; QT_TR_NOOP only marks the text, and tr translates it here.
    for (auto const& item : items)
        addItem(QIcon(), tr(item.text), item.value);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int) { emit sgnlAlignNotify(getAlign()); });
}

void TAlignComboBox::setAlign(int align)
{
    // A value that matches none of the nine pairs exactly leaves the selection unchanged; for
    // example, Qt::AlignTop alone matches nothing.
    const int index = findData(align, Qt::UserRole, Qt::MatchExactly);
    if (index >= 0)
        setCurrentIndex(index);
}

int TAlignComboBox::getAlign() const
{
    // On an empty box or with no selection, this returns 0 instead of reading item data.
    return currentIndex() < 0 ? 0 : currentData(Qt::UserRole).toInt();
}

} // namespace NS_GvxClass
