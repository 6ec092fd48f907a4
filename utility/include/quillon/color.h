#pragma once

// Shared colour tables and small painting helpers: named colours, the curve
// palette, the four-shade colour styles that select the programs' style
// sheets, ready-made colour groupings, edge hit-testing for resizable frames,
// a key/value property layout for painted boxes and a few drawing aids.

#include <quillon/quillon_global.h>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QRadialGradient>
#include <QString>
#include <QVector>

class QFontMetrics;
class QPainter;
class QPixmap;
class QPointF;
class QRectF;
class QSizeF;

namespace NS_UTLib {

// Colour style of a program; the value also indexes the style table.
enum ECssColor : int {
    CSS_NONE = 0,
    CSS_GREEN = 1,
    CSS_BLUE = 2,
    CSS_PURPLE = 3,
    CSS_GRAY = 4,
};

class QUILLON_EXPORT TColor
{
public:
    // The style colours under the name the framework's main frames use.
    using ECssColor = NS_UTLib::ECssColor;

    TColor();
    ~TColor();

    static const QColor s_black;
    static const QColor s_white;
    static const QColor s_red;
    static const QColor s_green;
    static const QColor s_blue;
    static const QColor s_cyan;
    static const QColor s_magenta;
    static const QColor s_yellow;
    static const QColor s_gray;
    static const QColor s_darkGray;
    static const QColor s_lightGray;
    static const QColor s_darkBlue;
    static const QColor s_darkGreen;
    static const QColor s_darkCyan;
    static const QColor s_darkMagenta;
    static const QColor s_darkYellow;

    // The 21 curve colours, the last one white.
    static const QList<QColor> sc_listOfColor;
    // The same without the white.
    static const QList<QColor> sc_listOfColorNoWhite;
    // Four shades, light to dark, per colour style.
    static const QVector<QList<QColor>> sc_listOfCssColor;

    // Shade 0..3 of a style; styles above 4 count as 4, below 1 as 0.
    static QColor styleColor(ECssColor style, int shade);
    // The style's name ("green", "blue", "purple", "gray"), empty otherwise.
    static QString styleColorDesc(ECssColor style);
};

enum EColorGrping : int {
    GRPING_BLUE = 0,
    GRPING_SKY = 1,
    GRPING_CYAN = 2,
    GRPING_ORANGE = 3,
};

// Seven colours with a brush and a font, as used together by one look.
class QUILLON_EXPORT TColorGrping
{
public:
    TColorGrping();
    // The first three colours are stored in reverse order: c1 becomes
    // color3, c3 becomes color1.
    TColorGrping(QColor const& c1, QColor const& c2, QColor const& c3, QColor const& c4, QColor const& c5,
                 QColor const& c6, QColor const& c7, QBrush const& brush, QFont const& font, EColorGrping group);
    TColorGrping(TColorGrping const&) = default;
    TColorGrping& operator=(TColorGrping const&) = default;

    static TColorGrping const& group(EColorGrping group);

    static const QList<TColorGrping> sc_listOfGrping;

    QColor color1;
    QColor color2;
    QColor color3;
    QColor color4;
    QColor color5;
    QColor color6;
    QColor color7;
    QBrush brush;
    QFont font;
    EColorGrping grping = GRPING_BLUE;
};

enum EHoverPosition : int {
    HOVER_TOP = 0,
    HOVER_BOTTOM = 1,
    HOVER_LEFT = 2,
    HOVER_RIGHT = 3,
    HOVER_TOP_LEFT = 4,
    HOVER_TOP_RIGHT = 5,
    HOVER_BOTTOM_LEFT = 6,
    HOVER_BOTTOM_RIGHT = 7,
    HOVER_INSIDE = 8,
    HOVER_NONE = 9,
};

// Where a mouse position lies against the edges of a rectangle.
class QUILLON_EXPORT THoverPosition
{
public:
    virtual ~THoverPosition() = 0;

    // The edge or corner the point is near; the band is three times the
    // margin wide (3 for margins up to 1). Points outside the rectangle
    // count as near the edge they are beyond.
    static EHoverPosition position(QPointF const& point, QRectF const& rect, double margin);
    // The resize cursor for an edge, the arrow elsewhere.
    static Qt::CursorShape cursor(EHoverPosition position);
    static bool isAtEdge(EHoverPosition position);
};

// Lays out key and value lines, one under the other, in a painted box. The
// painter and the area must outlive the object.
class QUILLON_EXPORT TDrawProperty
{
public:
    static constexpr double sc_dTopMargin = 5.0;
    static constexpr double sc_dLeftMargin = 10.0;

    TDrawProperty(QPainter& painter, QRectF const& area, int row);
    virtual ~TDrawProperty();

    // The current line position; then moves on to the next row.
    double nextVertical();
    void newRow(QColor const& color);
    void draw(QString const& text, QColor const& color);
    void draw(QString const& key, QString const& value, QColor const& color);
    void draw(QString const& key, QPixmap const& pixmap, QColor const& color);
    void draw(QString const& key, QPixmap const& pixmap, QRectF const& source, QColor const& color);
    void draw(QString const& key, QPixmap const& pixmap, QSizeF const& size, QColor const& color);
    // Draws at the current position within the row; returns the new column.
    double drawRowOrdered(QString const& text, bool fit);
    void drawKeyColumn(double y, QString const& text);
    void drawValColumn(double y, QString const& text);
    // Width of the key column, measured once per process.
    double firstColWidth() const;

    int row() const { return m_row; }
    double x() const { return m_x; }
    double y() const { return m_y; }

private:
    TDrawProperty(TDrawProperty const&) = delete;
    TDrawProperty& operator=(TDrawProperty const&) = delete;

    double lineHeight() const;
    // Grows the extra height by the picture's, lays out the next row and
    // draws the key; returns the row's position.
    double startPixmapRow(QString const& key, double pictureHeight, QColor const& color);
    QPointF valueOrigin(double y) const;

    QPainter* m_painter;
    QRectF const* m_area;
    int m_row;
    double m_x = sc_dLeftMargin;
    double m_y = sc_dTopMargin;
    double m_extraHeight = 0.0;
};

class QUILLON_EXPORT TDrawAssit
{
public:
    TDrawAssit();
    ~TDrawAssit();

    static QRadialGradient setupRadialGradient(QPointF const& centre, double radius, double width, double height,
                                               QColor const& color);
    static QRadialGradient setupRadialGradient(QRectF const& rect, QColor const& color);
    static QRadialGradient setupRadialGradient(QPointF const& centre, double radius, QColor const& color);
    // A raised, shaded frame filled with the colour.
    static void drawPanelshadow(QPainter& painter, QRectF const& rect, QColor const& color);
    // The text, centred in a green frame on black.
    static QPixmap drawPixmapByText(QString const& text, QFontMetrics const& metrics);
};

} // namespace NS_UTLib
