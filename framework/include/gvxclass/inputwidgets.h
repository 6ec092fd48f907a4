#pragma once

// Thin specialisations of Qt's input controls used by every form: a slider
// or dial frame that reports on release, spin boxes that report a finished
// edit after every arrow step, relays of change signals under the
// framework's names, a line edit for numbers with a range-checked integer
// form, and a combo box of the nine text alignments. GUI thread only.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>

class QAbstractSlider;

namespace NS_GvxClass {

// One slider or dial. The owner sets range and value on control().
class TSlider : public QFrame
{
    Q_OBJECT

public:
    // 0 builds a slider, any other value a dial.
    enum ESldType : int {
        SLD_SLIDER = 0,
        SLD_DIAL = 1,
    };

    TSlider(ESldType type, Qt::Orientation orientation, QWidget* parent = nullptr);

    QAbstractSlider* control() const { return m_control; }
    // Single step n; page step n times 5 for a dial, n for a slider.
    void setFactorOfIncrement(int n);

signals:
    void sgnlValNotify(int value);

private slots:
    void slotValueChanged(int value);

private:
    QAbstractSlider* m_control;
    int m_pageFactor;
};

// The three spin boxes report every arrow, key or wheel step as a
// finished edit (editingFinished).
class TSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit TSpinBox(QWidget* parent = nullptr);
    void stepBy(int steps) override;
};

class TFSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit TFSpinBox(QWidget* parent = nullptr);
    void stepBy(int steps) override;
};

class TISpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit TISpinBox(QWidget* parent = nullptr);
    void stepBy(int steps) override;
};

class TSpinBox_INT : public QSpinBox
{
    Q_OBJECT

public:
    explicit TSpinBox_INT(QWidget* parent = nullptr);

signals:
    void sgnlValueChanged(int value);
};

class TComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TComboBox(QWidget* parent = nullptr);

signals:
    void sgnlIndexChanged(int index);
};

// A line edit that keeps composing input methods away; no validator.
class TNumLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TNumLineEdit(QWidget* parent = nullptr);
};

// An integer in any notation the formatted numbers accept, within limits
// (0 .. 2147483647 until init).
class TNumLineEditFreeFmtINT : public TNumLineEdit
{
    Q_OBJECT

public:
    explicit TNumLineEditFreeFmtINT(QWidget* parent = nullptr);

    void init(long long lower, long long upper);
    // Empty and the value in out, or the message with out unchanged.
    QString result(long long& out) const;

private:
    long long m_lower = 0;
    long long m_upper = 2147483647;
};

// The nine alignments, each item carrying its Qt alignment flags.
class TAlignComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TAlignComboBox(QWidget* parent = nullptr);

    // Selects the item of exactly these flags; the selection stays otherwise.
    void setAlign(int align);
    // 0 when nothing is selected.
    int getAlign() const;

signals:
    void sgnlAlignNotify(int align);
};

} // namespace NS_GvxClass
