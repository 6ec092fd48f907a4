/*
 * Holds shared colour tables: named colours, a 21-colour palette and the same palette without its
 * white, four-shade rows per style, and four grouping themes, each with seven colours, a brush and
 * a font. THoverPosition classifies a point against a rectangle's edges and corners and maps the
 * result to a resize cursor. TDrawProperty lays out a column of text, key/value and pixmap rows
 * inside an area through a caller's painter. It keeps a running x, y, row count and the extra
 * height taken by pictures, so each draw call places its row below the previous one. TDrawAssit
 * supplies stateless helpers for radial gradients, a shaded panel, and a framed pixmap of text.
 */
#include <quillon/color.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <qdrawutil.h>

#include <algorithm>

namespace NS_UTLib {

// The tables below depend on each other: they are defined in this order in
// this one file so that static initialisation builds them in this order.
const QColor TColor::s_black(Qt::black);
const QColor TColor::s_white(Qt::white);
const QColor TColor::s_red(Qt::red);
const QColor TColor::s_green(Qt::green);
const QColor TColor::s_blue(Qt::blue);
const QColor TColor::s_cyan(Qt::cyan);
const QColor TColor::s_magenta(Qt::magenta);
const QColor TColor::s_yellow(Qt::yellow);
const QColor TColor::s_gray(Qt::gray);
const QColor TColor::s_darkGray(Qt::darkGray);
const QColor TColor::s_lightGray(Qt::lightGray);
const QColor TColor::s_darkBlue(Qt::darkBlue);
const QColor TColor::s_darkGreen(Qt::darkGreen);
const QColor TColor::s_darkCyan(Qt::darkCyan);
const QColor TColor::s_darkMagenta(Qt::darkMagenta);
const QColor TColor::s_darkYellow(Qt::darkYellow);

const QList<QColor> TColor::sc_listOfColor{
    QColor(0xFF0000u), QColor(0x0000FFu), QColor(0xAA00FFu), QColor(0x008000u), QColor(0xFF8000u), QColor(0x000040u),
    QColor(0x00AAFFu), QColor(0x000000u), QColor(0xFF00FFu), QColor(0x008080u), QColor(0x8000FFu), QColor(0xFF8040u),
    QColor(0x004040u), QColor(0x808000u), QColor(0xFF4829u), QColor(0x0080FFu), QColor(0x804000u), QColor(0x00FF00u),
    QColor(0xFF0080u), QColor(0x800000u), QColor(0xFFFFFFu),
};

// Takes the first 20 entries, which drops the white that ends the full list.
const QList<QColor> TColor::sc_listOfColorNoWhite = TColor::sc_listOfColor.mid(0, 20);

// Five rows of four shades, lightest first. styleColor picks the row by style and the entry by
// shade.
const QVector<QList<QColor>> TColor::sc_listOfCssColor{
    {QColor(Qt::white), QColor(Qt::lightGray), QColor(Qt::gray), QColor(Qt::darkGray)},
    {QColor(0xE0FFE0u), QColor(0xC8F0C8u), QColor(0xB4EEB4u), QColor(0x87B487u)},
    {QColor(0xDCEBFFu), QColor(0xBED7FAu), QColor(0x82AAE1u), QColor(0x4B7DC8u)},
    {QColor(0xF5E6FFu), QColor(0xEBCDFFu), QColor(0xD7AFFFu), QColor(0xBE80FFu)},
    {QColor(0xE0E0E0u), QColor(0xC0C0C0u), QColor(0xA0A0A0u), QColor(0x808080u)},
};

namespace {
// Each grouping theme gets its own copy of this font: a fixed family at 11 points.
QFont groupingFont()
{
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPointSize(11);
    return font;
}
} // namespace

// The constructor takes the first three colours in reverse order, so they
// are listed here as colour 3, 2, 1.
const QList<TColorGrping> TColorGrping::sc_listOfGrping{
    TColorGrping(Qt::white, QColor(0xAAFF00u), QColor(0x1C6ABDu), QColor(0x6F99D7u), QColor(0x001330u), Qt::black,
                 Qt::white, QBrush(QColor(0x5184CFu)), groupingFont(), GRPING_BLUE),
    TColorGrping(Qt::white, Qt::yellow, QColor(0x63B0F8u), QColor(0x63B0F8u), QColor(0x1C6ABDu), QColor(0x1C6ABDu),
                 Qt::white, QBrush(QColor(0x63B0F8u)), groupingFont(), GRPING_SKY),
    TColorGrping(Qt::white, Qt::white, QColor(0x2ED0D0u), QColor(0x2ED0D0u), QColor(0x1E373Bu), QColor(0x1C6ABDu),
                 Qt::white, QBrush(QColor(0x00678Cu)), groupingFont(), GRPING_CYAN),
    TColorGrping(Qt::white, Qt::white, QColor(0xF79C07u), QColor(0xF79C07u), QColor(0x7E4C33u), QColor(0x1C6ABDu),
                 Qt::white, QBrush(QColor(0xE4F8D5u)), groupingFont(), GRPING_ORANGE),
};

TColor::TColor() = default;
TColor::~TColor() = default;

// Styles above CSS_GRAY are drawn as CSS_GRAY, and styles below CSS_GREEN as CSS_NONE. The
// resulting value indexes the five rows directly. shade is not clamped and must be 0 to 3, since
// each row has four entries.
QColor TColor::styleColor(ECssColor style, int shade)
{
    int s = static_cast<int>(style);
    if (s > CSS_GRAY)
        s = CSS_GRAY;
    else if (s < CSS_GREEN)
        s = CSS_NONE;
    return sc_listOfCssColor.at(s).at(shade);
}

// Only the four named styles have a text; any other style gives an empty string.
QString TColor::styleColorDesc(ECssColor style)
{
    switch (style) {
    case CSS_GREEN: return QStringLiteral("green");
    case CSS_BLUE: return QStringLiteral("blue");
    case CSS_PURPLE: return QStringLiteral("purple");
    case CSS_GRAY: return QStringLiteral("gray");
    default: return QString();
    }
}

TColorGrping::TColorGrping() = default;

TColorGrping::TColorGrping(QColor const& c1, QColor const& c2, QColor const& c3, QColor const& c4, QColor const& c5,
                           QColor const& c6, QColor const& c7, QBrush const& brush_, QFont const& font_,
                           EColorGrping group)
    : color1(c3)
    , color2(c2)
    , color3(c1)
    , color4(c4)
    , color5(c5)
    , color6(c6)
    , color7(c7)
    , brush(brush_)
    , font(font_)
    , grping(group)
{
}

// The enum value is used directly as the index into the four themes in their listed order, so it
// must fall inside that list.
TColorGrping const& TColorGrping::group(EColorGrping group)
{
    return sc_listOfGrping.at(static_cast<int>(group));
}

THoverPosition::~THoverPosition() = default;

EHoverPosition THoverPosition::position(QPointF const& point, QRectF const& rect, double margin)
{
    // The grab band is three times the margin, or 3 when the margin is 1 or less. Example: margin
    // 2 gives a band of 6, so for a rect spanning x 0 to 100, x <= 6 counts as near the left and x
    // >= 94 as near the right.
    const double m = margin > 1.0 ? 3.0 * margin : 3.0;
    const double x = point.x();
    const double y = point.y();
    const bool nearLeft = x <= rect.left() + m;
    // Left wins over right, and top over bottom, when the rect is narrower than two bands. A point
    // outside the rect counts as near the side it lies beyond, because each side tests only one
    // bound.
    const bool nearRight = !nearLeft && x >= rect.left() + rect.width() - m;
    const bool nearTop = y <= rect.top() + m;
    const bool nearBottom = !nearTop && y >= rect.top() + rect.height() - m;
    // Corners are tested before plain edges, so a point in both bands gets the corner. This method
    // never returns HOVER_NONE.
    if (nearLeft)
        return nearTop ? HOVER_TOP_LEFT : nearBottom ? HOVER_BOTTOM_LEFT : HOVER_LEFT;
    if (nearRight)
        return nearTop ? HOVER_TOP_RIGHT : nearBottom ? HOVER_BOTTOM_RIGHT : HOVER_RIGHT;
    if (nearTop)
        return HOVER_TOP;
    if (nearBottom)
        return HOVER_BOTTOM;
    return HOVER_INSIDE;
}

Qt::CursorShape THoverPosition::cursor(EHoverPosition position)
{
    // Opposite edges share a cursor, as do the two corners on each diagonal. HOVER_INSIDE,
    // HOVER_NONE and any other value give the arrow.
    switch (position) {
    case HOVER_TOP:
    case HOVER_BOTTOM: return Qt::SizeVerCursor;
    case HOVER_LEFT:
    case HOVER_RIGHT: return Qt::SizeHorCursor;
    case HOVER_TOP_LEFT:
    case HOVER_BOTTOM_RIGHT: return Qt::SizeFDiagCursor;
    case HOVER_TOP_RIGHT:
    case HOVER_BOTTOM_LEFT: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

bool THoverPosition::isAtEdge(EHoverPosition position)
{
    return position != HOVER_INSIDE && position != HOVER_NONE;
}

// Stores the addresses of the painter and the area, not copies, so both must outlive this object.
TDrawProperty::TDrawProperty(QPainter& painter, QRectF const& area, int row)
    : m_painter(&painter)
    , m_area(&area)
    , m_row(row)
{
}

TDrawProperty::~TDrawProperty() = default;

// Follows the painter's current font, so changing the font between rows changes the spacing of the
// rows after the change.
double TDrawProperty::lineHeight() const
{
    return m_painter->fontMetrics().height();
}

// Returns the width of twelve capital letters in the font of the first painter to ask. Every later
// caller gets that same value, whatever its painter or font.
double TDrawProperty::firstColWidth() const
{
    // Measured once: every property box of the process shares one key column.
    static const double width = m_painter->fontMetrics().horizontalAdvance(QStringLiteral("AAAAAAAAAAAA"));
    return width;
}

// Returns the y from before the call and sets m_y to the next row's top. Example: line height 16,
// row 0 and no extra height give (0 + 1) * (16 + 5) = 21 below the top margin. m_extraHeight adds
// the heights of all pictures drawn so far.
double TDrawProperty::nextVertical()
{
    const double current = m_y;
    m_y = (m_row + 1) * (lineHeight() + 5.0) + sc_dTopMargin + m_extraHeight;
    ++m_row;
    return current;
}

// Moves to the next row without drawing anything, resets x to the left margin and sets the pen.
// drawRowOrdered calls that follow use m_x and m_y as they stand.
void TDrawProperty::newRow(QColor const& color)
{
    nextVertical();
    m_x = sc_dLeftMargin;
    m_painter->setPen(color);
}

void TDrawProperty::draw(QString const& text, QColor const& color)
{
    m_painter->setPen(color);
    const double y = nextVertical();
    m_painter->drawText(QRectF(m_area->left() + sc_dLeftMargin, m_area->top() + y, m_area->width(), lineHeight()),
                        Qt::AlignLeft | Qt::AlignBottom, text);
}

// Draws the key in the fixed-width first column and the value after it with a ": " prefix, both on
// the same row.
void TDrawProperty::draw(QString const& key, QString const& value, QColor const& color)
{
    m_painter->setPen(color);
    const double y = nextVertical();
    drawKeyColumn(y, key);
    drawValColumn(y, QStringLiteral(": %1").arg(value));
}

void TDrawProperty::drawKeyColumn(double y, QString const& text)
{
    m_painter->drawText(QRectF(m_area->left() + sc_dLeftMargin, m_area->top() + y, firstColWidth(), lineHeight()),
                        Qt::AlignLeft | Qt::AlignBottom, text);
}

void TDrawProperty::drawValColumn(double y, QString const& text)
{
    m_painter->drawText(
        QRectF(m_area->left() + sc_dLeftMargin + firstColWidth(), m_area->top() + y, m_area->width(), lineHeight()),
        Qt::AlignLeft | Qt::AlignBottom, text);
}

// Places each piece at the running x. Example, with a first column of 80: if fit is set, text 30
// wide advances x by 80 and text 100 wide by 110; without fit, the text is centred in one column
// and x always advances by 80. Returns the new x.
double TDrawProperty::drawRowOrdered(QString const& text, bool fit)
{
    const double h = lineHeight();
    if (fit) {
        m_painter->drawText(QRectF(m_area->left() + m_x, m_area->top() + m_y, m_area->width(), h),
                            Qt::AlignLeft | Qt::AlignBottom, text);
        const double textWidth = m_painter->fontMetrics().horizontalAdvance(text);
        m_x += std::max(textWidth + 10.0, firstColWidth());
    } else {
        m_painter->drawText(QRectF(m_area->left() + m_x, m_area->top() + m_y, firstColWidth(), h),
                            Qt::AlignHCenter | Qt::AlignBottom, text);
        m_x += firstColWidth();
    }
    return m_x;
}

double TDrawProperty::startPixmapRow(QString const& key, double pictureHeight, QColor const& color)
{
    // The picture's height is added before nextVertical runs, so the y it computes for the next
    // row already lies below the picture. Swapping these two steps would draw the next row over
    // the picture.
    m_extraHeight += pictureHeight;
    const double y = nextVertical();
    m_painter->setPen(color);
    drawKeyColumn(y, key);
    return y;
}

QPointF TDrawProperty::valueOrigin(double y) const
{
    return QPointF(m_area->left() + sc_dLeftMargin + firstColWidth(), m_area->top() + y);
}

void TDrawProperty::draw(QString const& key, QPixmap const& pixmap, QColor const& color)
{
    const double y = startPixmapRow(key, pixmap.height(), color);
    m_painter->drawPixmap(valueOrigin(y), pixmap);
}

// Only the source part is drawn, but the row still reserves the full pixmap height.
void TDrawProperty::draw(QString const& key, QPixmap const& pixmap, QRectF const& source, QColor const& color)
{
    const double y = startPixmapRow(key, pixmap.height(), color);
    m_painter->drawPixmap(valueOrigin(y), pixmap, source);
}

// Scales the whole pixmap into size and reserves only size's height.
void TDrawProperty::draw(QString const& key, QPixmap const& pixmap, QSizeF const& size, QColor const& color)
{
    const double y = startPixmapRow(key, size.height(), color);
    m_painter->drawPixmap(QRectF(valueOrigin(y), size), pixmap, QRectF(pixmap.rect()));
}

TDrawAssit::TDrawAssit() = default;
TDrawAssit::~TDrawAssit() = default;

QRadialGradient TDrawAssit::setupRadialGradient(QPointF const& centre, double radius, double width, double height,
                                                QColor const& color)
{
    // The focal point sits a quarter of width left of the centre and half of height above it. The
    // colour runs from white at the focal point, through color at 0.96, to a darker edge, and
    // RepeatSpread repeats this pattern beyond the radius.
    QRadialGradient gradient(centre, radius, QPointF(centre.x() - 0.25 * width, centre.y() - 0.5 * height));
    gradient.setColorAt(0.0, Qt::white);
    gradient.setColorAt(0.96, color);
    gradient.setColorAt(1.0, color.darker(200));
    gradient.setSpread(QGradient::RepeatSpread);
    return gradient;
}

QRadialGradient TDrawAssit::setupRadialGradient(QRectF const& rect, QColor const& color)
{
    // Example: a 40 by 20 rect gives radius 20, with width 20 and height 10 passed on, so the
    // focal point lies 5 left of and 5 above the centre.
    return setupRadialGradient(rect.center(), std::max(rect.width(), rect.height()) / 2.0, rect.width() / 2.0,
                               rect.height() / 2.0, color);
}

QRadialGradient TDrawAssit::setupRadialGradient(QPointF const& centre, double radius, QColor const& color)
{
    // Passes the radius as both width and height, so the focal point is r/4 left of and r/2 above
    // the centre.
    return setupRadialGradient(centre, radius, radius, radius, color);
}

void TDrawAssit::drawPanelshadow(QPainter& painter, QRectF const& rect, QColor const& color)
{
    // QRect's two-corner form includes its far corner, hence the 1 taken off. Example: a rect from
    // 0 to 100 becomes (0,0) to (99,99), which is 100 wide.
    const QRect r(QPoint(qRound(rect.left()), qRound(rect.top())),
                  QPoint(qRound(rect.right()) - 1, qRound(rect.bottom()) - 1));
    const QBrush fill(color);
    // Drawn raised, with a 5-pixel shade line and no mid line, filled with the colour, using a
    // palette derived from it.
    qDrawShadeRect(&painter, r, QPalette(color), false, 5, 0, &fill);
}

QPixmap TDrawAssit::drawPixmapByText(QString const& text, QFontMetrics const& metrics)
{
    // The pixmap is 10 pixels larger than the text each way. Example: text advance 50 and height
    // 14 give a 60 by 24 pixmap, with a 1-pixel green frame and the text centred on black.
    QPixmap pixmap(metrics.horizontalAdvance(text) + 10, metrics.height() + 10);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QBrush(Qt::green), 1));
    painter.drawRect(0, 0, pixmap.width() - 2, pixmap.height() - 2);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return pixmap;
}

} // namespace NS_UTLib
