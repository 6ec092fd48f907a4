/*
 * Read-only display widgets. TDisplay paints a filled background, an optional corner text and then
 * the text a subclass supplies. One subclass gives a formatted number, another plain text with
 * "---" for empty, and the seven-segment display replaces the text drawing with segment polygons.
 * A lamp widget and a scaled picture widget are also defined here.
 */
#include <gvxclass/display.h>

#include <quillon/color.h>

#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <cmath>

namespace NS_GvxClass {

// ---- text display ----

TDisplay::TDisplay(QWidget* parent)
    : QFrame(parent)
    , m_clrBack(Qt::white)
    , m_clrFore(Qt::black)
{
    setMinimumSize(48, 24);
}

void TDisplay::showNookText(bool show)
{
    m_bShowNook = show;
    update();
}

void TDisplay::setNookText(QString const& text)
{
    m_nookText = text;
    update();
}

void TDisplay::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The rectangle runs to the last pixel inclusively.
    const QRect whole(QPoint(0, 0), QPoint(width() - 1, height() - 1));
    painter.setBrush(m_clrBack);
    painter.setPen(m_clrFore);
    painter.fillRect(whole, m_clrBack);
    if (m_bShowNook)
        painter.drawText(whole, Qt::AlignLeft | Qt::AlignBottom, m_nookText);
    paintDispText(painter, whole);
}

void TDisplay::paintDispText(QPainter& painter, QRect const& rect)
{
    if (m_bAutoFontSize) {
        QFont font(painter.font().family());
        // The point size is about two thirds of the height. For example, top 0 and bottom 23 give
        // (46+2)/3 = 16.
        font.setPointSize((2 * (rect.bottom() - rect.top()) + 2) / 3);
        painter.setFont(font);
    }
    painter.drawText(rect, m_alignment, getDispText());
}

// ---- formatted number ----

TLCDDisplay::TLCDDisplay(QWidget* parent)
    : TDisplay(parent)
{
}

void TLCDDisplay::setDispFormat(ENumFormat format)
{
    m_format = format;
    update();
}

void TLCDDisplay::setValue(TFmtVal const& value)
{
    // A repaint also happens when the number type changes, even if the values compare equal.
    if (value != m_value || value.getNumType() != m_value.getNumType()) {
        m_value = value;
        update();
    }
}

void TLCDDisplay::setValue(double value)
{
    m_value.setValue(static_cast<long double>(value));
    update();
}

QString TLCDDisplay::getDispText() const
{
    return m_value.getValText(m_format);
}

// ---- seven segments ----

TLCDDisplay2::TLCDDisplay2(QWidget* parent)
    : TDisplay(parent)
{
    m_clrFore = Qt::green;
    m_clrBack = Qt::black;
    setValue(0.0);
}

void TLCDDisplay2::setValue(double value)
{
    m_value = value;
    // The text uses fixed notation with m_decimals places, so 3.14159 with 2 decimals gives
    // "3.14".
    m_text = QByteArray::number(value, 'f', m_decimals);
    update();
}

void TLCDDisplay2::setDecimal(int decimals)
{
    m_decimals = decimals;
    setValue(m_value);
}

void TLCDDisplay2::setDisplay(QString const& text)
{
    // Unlike setValue, this stores the text without asking for a repaint.
    m_text = text.toLatin1();
}

QString TLCDDisplay2::getDispText() const
{
    // Empty, because paintDispText draws this display's text from the segment string instead.
    return QString();
}

void TLCDDisplay2::paintDispText(QPainter& painter, QRect const& rect)
{
    // The segment length is m_segLength when it is at least 4; otherwise a third of the height,
    // never below 4. For example, a height of 24 gives 8.
    const double s = m_segLength >= 4 ? m_segLength : std::max(rect.height() / 3.0, 4.0);
    draw(painter, s, m_ratio, m_decimals, rect, m_text);
}

// A horizontal segment is a hexagon from at to at + length, pointed at both ends and 2t thick.
void TLCDDisplay2::drawHzl(QPainter& painter, double length, double t, QPointF const& at)
{
    const double x = at.x();
    const double y = at.y();
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + t, y - t);
    path.lineTo(x + length - t, y - t);
    path.lineTo(x + length, y);
    path.lineTo(x + length - t, y + t);
    path.lineTo(x + t, y + t);
    path.closeSubpath();
    painter.drawPath(path);
}

void TLCDDisplay2::drawVtl(QPainter& painter, double length, double t, QPointF const& at)
{
    const double x = at.x();
    const double y = at.y();
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + t, y + t);
    path.lineTo(x + t, y + length - t);
    path.lineTo(x, y + length);
    path.lineTo(x - t, y + length - t);
    path.lineTo(x - t, y + t);
    path.closeSubpath();
    painter.drawPath(path);
}

double TLCDDisplay2::draw(QPainter& painter, double s, int ratio, int decimals, QRect const& r, QByteArray const& text)
{
    // Segment thickness is s divided by ratio, and ratio falls back to 5 when it is not positive.
    // The gap between digits is 4t. For example, s = 10 gives t = 2 and g = 8.
    const double t = s / (ratio > 0 ? ratio : 5);
    const double g = 4 * t;
    painter.setBrush(painter.pen().color().darker(200));

    const int n = text.size();
    const double c = decimals >= 1 ? 0.5 : 0.0;
    // The text is centred on its total width of n cells and n - 1 gaps. When decimals are shown,
    // half a cell and half a gap are taken off because the dot is half as wide. For example,
    // "3.14" with s = 10, g = 8 and width 100 takes 35 + 20 = 55, so x0 = left + 22.5.
    double x0 = r.left() + ((r.width() - (n - c) * s - (n - 1 - c) * g) * 0.5);
    // The digit is two segments tall and centred vertically.
    const double y0 = r.top() + r.height() / 2 - s;

    // Bits by position: A top, B upper right, C lower right, D bottom, E lower left, F upper left,
    // G middle.
    enum : unsigned { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64 };
    for (char ch : text) {
        unsigned segments = 0;
        switch (ch) {
        case '0': segments = A | B | C | D | E | F; break;
        case '1':
            // Digits 1, 4 and 7 draw some verticals here at length s + t starting from y0 - t, so
            // they come out longer than mask segments.
            drawVtl(painter, s + t, t, QPointF(x0 + s / 2, y0 - t));
            drawVtl(painter, s + t, t, QPointF(x0 + s / 2, y0 + s));
            break;
        case '2': segments = A | B | G | E | D; break;
        case '3': segments = A | B | G | C | D; break;
        case '4':
            drawVtl(painter, s + t, t, QPointF(x0, y0 - t));
            segments = G;
            drawVtl(painter, s + t, t, QPointF(x0 + s, y0 - t));
            drawVtl(painter, s + t, t, QPointF(x0 + s, y0 + s));
            break;
        case '5': segments = A | F | G | C | D; break;
        case '6': segments = A | C | D | E | F | G; break;
        case '7':
            segments = A | B;
            drawVtl(painter, s + t, t, QPointF(x0 + s, y0 + s));
            break;
        case '8': segments = A | B | C | D | E | F | G; break;
        case '9': segments = A | B | C | D | F | G; break;
        case 'E':
        case 'e': segments = A | D | E | F | G; break;
        case '-': segments = G; break;
        case '.': {
            // The dot is a square of side 2t at the bottom line, placed 2t left of the cell, in
            // the gap after the previous digit.
            const int side = static_cast<int>(std::floor(2 * t));
            const QRect dot(static_cast<int>(std::floor(x0 - 2 * t)), static_cast<int>(std::floor(y0 + 2 * s - t)),
                            side, side);
            painter.drawRect(dot);
            break;
        }
        default: break;
        }
        if (segments & A)
            drawHzl(painter, s, t, QPointF(x0, y0));
        if (segments & B)
            drawVtl(painter, s, t, QPointF(x0 + s, y0));
        if (segments & C)
            drawVtl(painter, s, t, QPointF(x0 + s, y0 + s));
        if (segments & D)
            drawHzl(painter, s, t, QPointF(x0, y0 + 2 * s));
        if (segments & E)
            drawVtl(painter, s, t, QPointF(x0, y0 + s));
        if (segments & F)
            drawVtl(painter, s, t, QPointF(x0, y0));
        if (segments & G)
            drawHzl(painter, s, t, QPointF(x0, y0 + s));
        // A dot moves the pen half a cell and half a gap; any other character moves a full cell
        // and gap.
        x0 += ch == '.' ? (s + g) / 2 : s + g;
    }
    // Returns the x position just after the last character.
    return x0;
}

// ---- plain text ----

TNmlDisplay::TNmlDisplay(QWidget* parent)
    : TDisplay(parent)
{
}

void TNmlDisplay::setText(QString const& text)
{
    m_text = text;
    update();
}

QString TNmlDisplay::getDispText() const
{
    return m_text.isEmpty() ? QStringLiteral("---") : m_text;
}

// ---- lamp ----

TLampDisplay::TLampDisplay(QWidget* parent)
    : QWidget(parent)
    , m_clrLamp(NS_UTLib::TColor::s_blue)
{
}

void TLampDisplay::setOn(bool on)
{
    m_bOn = on;
    update();
}

void TLampDisplay::setLampColor(QColor const& color)
{
    m_clrLamp = color;
    update();
}

void TLampDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A lamp that is off is drawn grey, whatever its colour.
    NS_UTLib::TDrawAssit::drawPanelshadow(painter, QRectF(0, 0, width(), height()),
                                          m_bOn ? m_clrLamp : NS_UTLib::TColor::s_gray);
}

// ---- picture ----

TDrwPixmap::TDrwPixmap(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TDrwPixmap::setPixmap(QPixmap const& pixmap)
{
    m_pixmap = pixmap;
    update();
}

QSize TDrwPixmap::sizeHint() const
{
    if (m_pixmap.isNull())
        return QSize(16, 16);
    // The stored hint applies only when both of its dimensions are nonzero; otherwise the
    // picture's own size is used.
    if (m_szHint.width() != 0 && m_szHint.height() != 0)
        return m_szHint;
    return m_pixmap.size();
}

void TDrwPixmap::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The picture is stretched to fill the widget, smoothly scaled, without keeping its aspect
    // ratio.
    painter.drawPixmap(QRect(0, 0, width(), height()), m_pixmap);
}

} // namespace NS_GvxClass
