#pragma once

// Read-only value displays: a text display with three kinds (a formatted
// number, a number drawn as seven-segment digits, plain text), an on/off
// lamp and a stretched picture. Owners feed them values; they read nothing
// themselves. GUI thread only.

#include <quillon/fmtval.h>

#include <QByteArray>
#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

class QPainter;
class QPointF;

namespace NS_GvxClass {

class TDisplay : public QFrame
{
    Q_OBJECT

public:
    explicit TDisplay(QWidget* parent = nullptr);

    void showNookText(bool show);
    void setNookText(QString const& text);
    // Seen at the next repaint.
    void setBackColor(QColor const& color) { m_clrBack = color; }
    void setForeColor(QColor const& color) { m_clrFore = color; }
    // Scale the value font to two thirds of the height (on by default).
    void setAutoFontSize(bool on) { m_bAutoFontSize = on; }
    bool isAutoFontSize() const { return m_bAutoFontSize; }
    // Qt alignment flags of the value text (centred by default).
    void setAlignment(int alignment) { m_alignment = alignment; }
    int alignment() const { return m_alignment; }

    virtual QString getDispText() const = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void paintDispText(QPainter& painter, QRect const& rect);

    QColor m_clrBack;
    QColor m_clrFore;

private:
    bool m_bShowNook = false;
    QString m_nookText;
    bool m_bAutoFontSize = true;
    int m_alignment = Qt::AlignCenter;
};

// A formatted number.
class TLCDDisplay : public TDisplay
{
    Q_OBJECT

public:
    explicit TLCDDisplay(QWidget* parent = nullptr);

    void setDispFormat(ENumFormat format);
    // Repaints only when the value or its numeric type changes.
    void setValue(TFmtVal const& value);
    // Keeps the numeric type.
    void setValue(double value);
    TFmtVal const& value() const { return m_value; }

    QString getDispText() const override;

private:
    ENumFormat m_format = DEC;
    TFmtVal m_value;
};

// A number drawn as seven-segment digits, green on black.
class TLCDDisplay2 : public TDisplay
{
    Q_OBJECT

public:
    explicit TLCDDisplay2(QWidget* parent = nullptr);

    void setValue(double value);
    void setDecimal(int decimals);
    // Replaces the text as it stands (Latin-1), without a repaint.
    void setDisplay(QString const& text);
    QByteArray displayText() const { return m_text; }
    // Half thickness of a segment = segment length / ratio (5 by default).
    void setThicknessRatio(int ratio) { m_ratio = ratio; }
    // Fixed segment length; below 4 the length follows the height.
    void setSegmentLength(int length) { m_segLength = length; }

    // An empty text: this kind draws its own.
    QString getDispText() const override;

    // Draws the text as segments of length s centred in the rectangle;
    // returns the x after the last character.
    static double draw(QPainter& painter, double s, int ratio, int decimals, QRect const& rect, QByteArray const& text);
    static void drawHzl(QPainter& painter, double length, double halfThickness, QPointF const& at);
    static void drawVtl(QPainter& painter, double length, double halfThickness, QPointF const& at);

protected:
    void paintDispText(QPainter& painter, QRect const& rect) override;

private:
    QByteArray m_text;
    double m_value = 0.0;
    int m_ratio = 5;
    int m_decimals = 2;
    int m_segLength = 0;
};

// Plain text; "---" while empty.
class TNmlDisplay : public TDisplay
{
    Q_OBJECT

public:
    explicit TNmlDisplay(QWidget* parent = nullptr);

    void setText(QString const& text);
    QString text() const { return m_text; }
    QString getDispText() const override;

private:
    QString m_text;
};

// An on/off lamp drawn as a shaded panel.
class TLampDisplay : public QWidget
{
    Q_OBJECT

public:
    explicit TLampDisplay(QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_bOn; }
    void setLampColor(QColor const& color);
    QColor lampColor() const { return m_clrLamp; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bOn = false;
    QColor m_clrLamp;
};

// A picture stretched over the whole widget.
class TDrwPixmap : public QWidget
{
    Q_OBJECT

public:
    explicit TDrwPixmap(QWidget* parent = nullptr);

    void setPixmap(QPixmap const& pixmap);
    QPixmap pixmap() const { return m_pixmap; }
    void setSizeHint(QSize const& size) { m_szHint = size; }
    // 16 x 16 without a picture; else the stored hint when it has a non-zero
    // width and height; else the picture's size.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    QSize m_szHint{-1, -1};
};

} // namespace NS_GvxClass
