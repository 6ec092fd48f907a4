/*
 * Paints the oscilloscope canvas: a frame, a notice when there is nothing to draw, the Y axes with
 * grid and X labels, the curves, the cursors, the marks and deltas, and the cursor and buffer
 * texts. paintEvent decides whether the whole canvas or only a part is being painted. For a part,
 * m_part and the x range m_drawFrom..m_drawTo narrow the work, and touches() skips any text
 * outside the part. paintFrame lays out the bands, sets m_plotLeft and the cursor x positions, and
 * hands the curves with their bands to the current phase object. The draw_ and doDraw helpers read
 * the layout fields set earlier in the same frame, so their order matters.
 */
#include <gvxclass/mntsgnlview.h>

#include <gvxclass/workspace.h>
#include <quillon/color.h>
#include <quillon/conversions.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <QPaintEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace NS_GvxClass {
namespace N_OscilloView {

namespace {

QPen solidPen(QColor const& color, double width)
{
    // Square caps and bevel joins keep axis and frame corners sharp.
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The text in a box framed 2 pixels outside its bounding rectangle.
void framedText(QPainter& painter, QRectF const& box, QString const& text, int flags)
{
    // The text is placed where boundingRect says the flags put it inside `box`, and the frame
    // follows that measured rectangle rather than the box.
    QRectF const bound = painter.boundingRect(box, flags, text);
    painter.drawText(bound, flags, text);
    painter.drawRect(bound.adjusted(-2, -2, 2, 2));
}

// A box of the text's single-line size centred at (x, y).
QRectF boxAround(QPainter const& painter, QString const& text, double x, double y)
{
    // Sized to the text's single-line extent, so a centred text box exactly fits the string.
    QSizeF const size = painter.fontMetrics().size(Qt::TextSingleLine, text);
    return QRectF(x - size.width() / 2, y - size.height() / 2, size.width(), size.height());
}

void dot(QPainter& painter, double x, double y)
{
    // An 8-pixel circle centred on the point; the corner is truncated to whole pixels.
    painter.drawEllipse(QRect(int(x - 4), int(y - 4), 8, 8));
}

bool finite(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}

// A one-line notice in bold, centred in `box`: at three times the painter's
// font where that fits the box's width, else as large as fits (the box cuts
// what is wider, at both ends).
void drawNotice(QPainter& painter, QRect const& box, QString const& text, QColor const& color)
{
    // Weight 75 is bold. Example: a 10 pt font starts at 30 pt. A text 600 px wide in a 400 px box
    // scales to 30 × 400 / 600 = 20 pt, then shrinks by 0.5 pt steps while it is still too wide,
    // never below 1 pt. A box of zero width skips the shrinking.
    QFont font = painter.font();
    font.setWeight(75);
    double size = font.pointSizeF() * 3;
    font.setPointSizeF(size);
    auto const wide = [&] { return QFontMetricsF(font, painter.device()).horizontalAdvance(text); };
    double const room = box.width();
    if (wide() > room && room > 0) {
        // Text widths do not shrink quite in step with the size: the last
        // steps are measured.
        size = std::max(1.0, size * room / wide());
        font.setPointSizeF(size);
        while (wide() > room && size > 1.0) {
            size = std::max(1.0, size - 0.5);
            font.setPointSizeF(size);
        }
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

// Maps the curve's min to the band's bottom and its max to the band's top. Example: min 0, max 10,
// top 100, bottom 300, value 2.5 gives 300 − 2.5 × 200 / 10 = 250. Values outside min..max land
// outside the band, and plotArea clips them.
double TMntsgnlView::yOf(RMntdata const* curve, RTmntVER const& band, double value) const
{
    double range = curve->max - curve->min;
    // A file can hold a curve whose range is empty.
    if (!(std::fabs(range) >= 1e-12))
        range = 0.01;
    return band.bottom - (value - curve->min) * (band.bottom - band.top) / range;
}

double TMntsgnlView::xOf(int index) const
{
    // Positions are relative to the first index shown: index firstIndex lies at m_plotLeft.
    return m_plotLeft + (index - m_axisX.firstIndex) * m_axisX.pixelsPerIndex;
}

bool TMntsgnlView::touches(QRectF const& area) const
{
    // A null m_part means the whole canvas is being painted, so everything counts as touching.
    return m_part.isNull() || m_part.intersects(area.toAlignedRect());
}

// Example: a 3 px pen gives half = 2, so the area reaches 2 px above the band's top and 2 px below
// its bottom.
QRectF TMntsgnlView::plotArea(RTmntVER const& band, double penWidth) const
{
    // A line at the band's edge (a value at the curve's maximum or
    // minimum) keeps its whole width; anything beyond is cut off.
    double const half = std::ceil(penWidth / 2);
    return QRectF(QPointF(m_plotLeft, band.top - half), QPointF(m_plotRight, band.bottom + half));
}

void TMntsgnlView::paintEvent(QPaintEvent* event)
{
    resumeRefresh();
    QRect const part = event->rect();
    // Whole: all of the canvas that can be painted, which other widgets
    // may cover in part.
    bool const whole = part.contains(rect()) || (visibleRegion() - event->region()).isEmpty();
    if (!whole) {
        m_part = part;
        // Only the normal phase narrows the curve x range. sampleMargin widens it on both sides so
        // that segments running into the part from samples just outside are drawn. Example: part
        // 200..299 with margin 10 gives 190..310.
        if (m_phase == TDP_normal::instance()) {
            double const margin = sampleMargin();
            m_drawFrom = part.left() - margin;
            m_drawTo = part.right() + 1 + margin;
        }
    }
    {
        QPainter painter(this);
        paintFrame(painter);
    }
    // The part and the range are reset after each paint, so the next paint starts whole unless it
    // is narrowed again.
    m_part = QRect();
    m_drawFrom = -std::numeric_limits<double>::infinity();
    m_drawTo = std::numeric_limits<double>::infinity();
    if (whole) {
        // m_shown records what a whole paint showed; a later partial paint compares against it.
        m_shown = frameState();
        m_wholeAsked = false;
    } else if (!frameState().sameFrame(m_shown)) {
        // The frame changed since the refresh asked for this part: the
        // rest follows, unless nothing of the canvas can be seen (its next
        // refresh then repaints it whole).
        m_shown.valid = false;
        // m_wholeAsked keeps a burst of partial paints from queuing more than one whole update.
        if (!m_wholeAsked && isWidgetExposed(this)) {
            m_wholeAsked = true;
            update();
        }
    }
}

void TMntsgnlView::paintFrame(QPainter& painter)
{
    int const fh = painter.fontMetrics().height();
    QList<RMntdata*> drawn;
    // A canvas shown before its data model is bound has nothing to draw.
    QList<RMntdata*> const curves = m_data ? m_data->curves() : QList<RMntdata*>();
    for (RMntdata* curve : curves) {
        if (curve->drawing)
            drawn.append(curve);
    }

    // A white ground with a 2 px blue-grey border inset by one pixel.
    painter.fillRect(rect(), Qt::white);
    painter.setPen(solidPen(QColor(177, 200, 233), 2.0));
    painter.drawRect(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)));

    // The content is inset by half a font height. The band leaves 20 px plus two text lines above
    // it for the titles, and 29 px below it for the X labels; the plot ends 29 px short of the
    // content's right edge.
    QRect const content(QPoint(fh / 2, fh / 2), QPoint(width() - 1 - fh / 2, height() - 1 - fh / 2));
    m_contentLeft = fh / 2;
    m_plotRight = content.right() - 29;
    RTmntVER const band{double(content.top() + 20 + 2 * fh), double(content.bottom() - 29)};
    m_bandTop = band.top;
    m_bandBottom = band.bottom;

    // The notice is chosen from what is missing: no model; no current curve (no curves at all
    // versus none drawn); no curves; or no samples. Returning right after it skips every axis, so
    // the plot geometry keeps its values from the last frame that drew one.
    QString empty;
    if (!m_data)
        empty = QCoreApplication::translate("NS_GvxClass::TMntsgnlView", "NO DATA AVAILABLE");
    else if (!m_current)
        empty = m_data->getCurveCount() == 0
                    ? QCoreApplication::translate("NS_GvxClass::TMntsgnlView", "NO DATA AVAILABLE")
                    : QCoreApplication::translate("NS_GvxClass::TMntsgnlView", "NO DATA IS DRAWING");
    else if (m_data->getCurveCount() == 0)
        empty = QCoreApplication::translate("NS_GvxClass::TMntsgnlView", "NO DATA IS DRAWING");
    else if (m_data->count() == 0)
        empty = QCoreApplication::translate("NS_GvxClass::TMntsgnlView", "NO DATA POINT,CAN NOT DRAW");
    if (!empty.isEmpty()) {
        drawNotice(painter, content, empty, Qt::red);
        return;
    }

    // The label column fits the widest min or max label of any drawn curve, plus 24 px.
    double labelWidth = 0;
    for (RMntdata const* curve : qAsConst(drawn)) {
        labelWidth = std::max(
            {labelWidth,
             double(painter.fontMetrics().horizontalAdvance(NS_UTLib::double2Text(curve->max, curve->decimals))),
             double(painter.fontMetrics().horizontalAdvance(NS_UTLib::double2Text(curve->min, curve->decimals)))});
    }
    labelWidth += 24;

    // The texts above and below the bands.
    bool const titles = touches(QRectF(content.left(), content.top(), content.width(), 2 * fh));
    bool const footer = touches(QRectF(content.left(), content.bottom() - fh, content.width(), fh));
    if (titles || footer)
        draw_assist(painter, content);

    bool const divided = m_data->option()->divDrwing;
    int const gridCount = m_data->option()->divCurveHorgridCount;
    int ownAxes = 0;
    for (RMntdata const* curve : qAsConst(drawn))
        ownAxes += curve->vslAxisY ? 1 : 0;

    // Shared band: each visible curve with its own axis gets one, each placed after the one before
    // it. drawSharedBand then adds the current curve's axis after them.
    if (!divided) {
        m_plotLeft = m_contentLeft;
        for (RMntdata const* curve : qAsConst(drawn)) {
            if (curve->visible && curve->vslAxisY)
                m_plotLeft = doDrawAxisY(painter, curve, m_plotLeft, labelWidth, band, gridCount, false, true);
        }
        drawSharedBand(painter, drawn, band, labelWidth);
    } else if (ownAxes == 0) {
        m_plotLeft = m_contentLeft;
        drawSharedBand(painter, drawn, band, labelWidth);
    } else if (ownAxes == drawn.size()) {
        int const n = drawn.size();
        double const gap = 3.0 * fh;
        double const t = ((band.bottom - band.top) - (n - 1) * gap) / n;
        QVector<RTmntVER> strips;
        for (int k = 0; k < n; ++k) {
            double const top = band.top + k * (gap + t);
            strips.append(RTmntVER{top, top + t});
            double const axis =
                doDrawAxisY(painter, drawn.at(k), m_contentLeft, labelWidth, strips.last(), gridCount, true, false);
            if (k == 0) {
                m_plotLeft = axis;
                update_cursor_position_x();
            }
            draw_axises(painter, drawn.at(k), strips.last(), gridCount);
        }
        m_phase->paint(this, painter, content, drawn, strips);
        for (int k = 0; k < n; ++k)
            draw_cursor_line(painter, drawn.at(k), strips.at(k));
        draw_mark_and_differ(painter, drawn, strips);
    } else {
        // Mixed layout: curves without their own axis share a main band f times a strip's height,
        // with f = ratingM2daxis / 10. Example: a 400 px band, 2 strips, gap 48, f = 2 give t =
        // (400 − 96) / (2 + 2) = 76 and a main band 152 px tall. At least one curve lacks its own
        // axis here, so mainCurves is never empty.
        QList<RMntdata*> mainCurves;
        QList<RMntdata*> stripCurves;
        for (RMntdata* curve : qAsConst(drawn))
            (curve->vslAxisY ? stripCurves : mainCurves).append(curve);
        double const f = m_data->option()->ratingM2daxis / 10.0;
        double const gap = 3.0 * fh;
        int const n = stripCurves.size();
        double const t = ((band.bottom - band.top) - n * gap) / (n + f);
        RTmntVER const mainBand{band.top, band.top + f * t};
        // The main band's axis belongs to the current curve when that curve is in the main band,
        // otherwise to the first main curve.
        RMntdata const* main = mainCurves.contains(const_cast<RMntdata*>(m_current)) ? m_current : mainCurves.first();
        m_plotLeft = doDrawAxisY(painter, main, m_contentLeft, labelWidth, mainBand, m_axisY.count, false, true);
        update_cursor_position_x();
        draw_axises(painter, main, mainBand, m_axisY.count);
        QVector<RTmntVER> strips;
        for (int k = 0; k < n; ++k) {
            double const top = mainBand.bottom + gap + k * (gap + t);
            strips.append(RTmntVER{top, top + t});
            doDrawAxisY(painter, stripCurves.at(k), m_contentLeft, labelWidth, strips.last(), gridCount, true, false);
            draw_axises(painter, stripCurves.at(k), strips.last(), gridCount);
        }
        QVector<RTmntVER> bands;
        int strip = 0;
        // The bands are rebuilt in the order of `drawn`, so bands[k] is the band of curves[k] in
        // drawBands.
        for (RMntdata const* curve : qAsConst(drawn))
            bands.append(curve->vslAxisY ? strips.at(strip++) : mainBand);
        drawBands(painter, drawn, bands);
    }

    // The cursor texts share the title row and are drawn only when that row is touched; the buffer
    // warning checks its own conditions.
    if (titles)
        draw_cursor_info(painter, content);
    draw_warning_if_bufferfull(painter, content);
}

void TMntsgnlView::drawSharedBand(QPainter& painter, QList<RMntdata*> const& curves, RTmntVER const& band,
                                  double labelWidth)
{
    // m_current cannot be null here, because paintFrame showed a notice and returned in that case.
    // Its axis is placed after any axes already drawn, starting at m_plotLeft.
    m_plotLeft = doDrawAxisY(painter, m_current, m_plotLeft, labelWidth, band, m_axisY.count, false, true);
    update_cursor_position_x();
    draw_axises(painter, m_current, band, m_axisY.count);
    QVector<RTmntVER> const bands(curves.size(), band);
    m_phase->paint(this, painter, rect(), curves, bands);
    bool const currentShown = curves.contains(const_cast<RMntdata*>(m_current));
    // When the current curve is not drawn, only the cursors' vertical lines appear.
    draw_cursor_line(painter, currentShown ? m_current : nullptr, band);
    draw_mark_and_differ(painter, curves, bands);
}

void TMntsgnlView::drawBands(QPainter& painter, QList<RMntdata*> const& curves, QVector<RTmntVER> const& bands)
{
    m_phase->paint(this, painter, rect(), curves, bands);
    for (int k = 0; k < curves.size(); ++k)
        draw_cursor_line(painter, curves.at(k), bands.at(k));
    draw_mark_and_differ(painter, curves, bands);
}

void TMntsgnlView::draw_assist(QPainter& painter, QRect const& content)
{
    // The trigger hint is centred at the bottom and the model's value hint sits at the bottom
    // right.
    painter.setPen(Qt::black);
    painter.drawText(content, Qt::AlignHCenter | Qt::AlignBottom, m_data->option()->trigHint);
    painter.drawText(content, Qt::AlignRight | Qt::AlignBottom, m_data->getRTCValHint());
    // On the line under the cursor texts, which a narrow canvas fills from
    // both ends.
    painter.setPen(m_current->color);
    painter.drawText(content.adjusted(0, painter.fontMetrics().height(), 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                     m_data->curveTitle(m_current));
    if (!m_data->shouldActAsWorking() && m_axisX.shouldViewEnvelope()) {
        QString const text = tr("min-max Envelope");
        QRect box = painter.boundingRect(content, Qt::AlignLeft | Qt::AlignBottom, text);
        // The envelope label's box is widened by a third of its width: a 90 px box becomes 120 px.
        box.setRight(box.right() + (box.right() - box.left() + 1) / 3);
        painter.fillRect(box, NS_UTLib::TColor::s_black);
        painter.setPen(NS_UTLib::TColor::s_white);
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

double TMntsgnlView::doDrawAxisY(QPainter& painter, RMntdata const* curve, double x, double labelWidth,
                                 RTmntVER const& band, int labels, bool nameAbove, bool nameRotated)
{
    int const fh = painter.fontMetrics().height();
    // Room is left for one font height, where the rotated name goes, then the label column; the
    // axis follows. The returned x is where the next axis or the plot starts.
    double const axis = x + fh + labelWidth;
    painter.setPen(solidPen(curve->color, 2.0));
    painter.drawLine(QPointF(axis, band.top), QPointF(axis, band.bottom));
    // At least two labels: min at the bottom, max at the top, evenly spaced. Example: min 0, max
    // 10, 3 labels give 0, 5 and 10.
    int const n = std::max(labels, 2);
    for (int i = 0; i < n; ++i) {
        double const value = curve->min + i * (curve->max - curve->min) / (n - 1);
        QRectF const box(axis - labelWidth, band.bottom - i * (band.bottom - band.top) / (n - 1) - fh * 0.5,
                         labelWidth - 2, fh);
        if (touches(box))
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, NS_UTLib::double2Text(value, curve->decimals));
    }
    if (nameRotated && touches(QRectF(axis - labelWidth, band.top, labelWidth, band.bottom - band.top))) {
        painter.save();
        painter.translate(axis, band.top);
        // Turned a quarter clockwise, the name reads downward along the axis.
        painter.rotate(90);
        painter.drawText(QRect(0, 0, int(band.bottom - band.top), int(labelWidth)), Qt::AlignHCenter | Qt::AlignBottom,
                         m_data->curveTitle(curve));
        painter.restore();
    } else if (nameAbove && touches(QRectF(axis, band.top - fh, m_plotRight - axis, fh))) {
        painter.drawText(QRect(int(axis), int(band.top - fh), int(m_plotRight - axis), fh),
                         Qt::AlignHCenter | Qt::AlignBottom, m_data->curveTitle(curve));
    }
    return axis;
}

void TMntsgnlView::update_cursor_position_x()
{
    // Example: a 600 px plot over a span of 300 indexes gives 2 px per index, and cursor A at
    // offset 50 sits 100 px right of m_plotLeft.
    m_axisX.pixelsPerIndex = (m_plotRight - m_plotLeft) / m_axisX.span();
    m_axisX.cursorAx = m_axisX.cursorA * m_axisX.pixelsPerIndex + m_plotLeft;
    m_axisX.cursorBx = m_axisX.cursorB * m_axisX.pixelsPerIndex + m_plotLeft;
}

void TMntsgnlView::draw_axises(QPainter& painter, RMntdata const* curve, RTmntVER const& band, int n)
{
    painter.setPen(solidPen(curve->color, 2.0));
    painter.drawLine(QPointF(m_plotLeft, band.bottom), QPointF(m_plotRight, band.bottom));
    painter.setPen(NS_UTLib::TColor::s_lightGray);
    // At least two lines, so there is always a bottom and a top. The bottom line is drawn in the
    // curve's colour, the others in grey, and 5 vertical divisions cross the band.
    int const lines = std::max(n, 2);
    for (int i = 1; i < lines; ++i) {
        double const y = band.bottom - i * (band.bottom - band.top) / (lines - 1);
        painter.drawLine(QPointF(m_plotLeft, y), QPointF(m_plotRight, y));
    }
    double const dx = (m_plotRight - m_plotLeft) / 5;
    for (int i = 1; i <= 5; ++i)
        painter.drawLine(QPointF(m_plotLeft + i * dx, band.top), QPointF(m_plotLeft + i * dx, band.bottom));
    painter.setPen(QColor(64, 64, 64));
    // The label of each grid line that has a sample, in a box of its own
    // width, so that no label is cut: the first starts at the Y axis, whose
    // lowest label ends just before it, rather than reaching under that
    // label; the others are centred on their lines, and the last stays
    // inside the canvas.
    // The labels and their spacing are those of the whole row, whatever
    // part of the canvas is painted: a part draws the labels the whole
    // frame draws that reach into it.
    QFontMetricsF const metrics(painter.font(), painter.device());
    double const canvasRight = width() - 2;
    QString texts[6];
    double lefts[6];
    double widths[6];
    for (int i = 0; i <= 5; ++i) {
        // Grid line i is labelled with the sample pointsPerGrid × i past the first; an index
        // before the data or past its end leaves the line unlabelled.
        long long const index = m_axisX.firstIndex + static_cast<long long>(i) * m_axisX.pointsPerGrid;
        if (index < 0 || index >= m_data->count())
            continue;
        texts[i] = m_data->getAxisDisplayX(int(index));
        widths[i] = metrics.horizontalAdvance(texts[i]);
        // Example: a 60 px label on the line at 400 px starts at 370, unless that would pass the
        // canvas's right edge, in which case it ends there instead.
        lefts[i] = i == 0 ? m_plotLeft : std::min(m_plotLeft + i * dx - widths[i] / 2, canvasRight - widths[i]);
    }
    // Labels wider than a grid step (the time of day, or stamps of a long
    // recording, on a narrow canvas) would run into each other: then only
    // every second, third ... line is labelled, the first always, with a
    // blank's room between two labels.
    double const gap = metrics.horizontalAdvance(QLatin1Char(' '));
    int step = 1;
    for (; step <= 5; ++step) {
        double end = -1e300;
        bool apart = true;
        for (int i = 0; i <= 5 && apart; i += step) {
            if (texts[i].isEmpty())
                continue;
            apart = lefts[i] >= end + gap;
            end = lefts[i] + widths[i];
        }
        if (apart)
            break;
    }
    // A text aligned to the bottom of its row may rise above the row, and
    // its glyphs may reach a pixel beyond their advance.
    double const height = std::max(15.0, metrics.height());
    for (int i = 0; i <= 5; i += step) {
        // The hit test allows for the text's rise and for two pixels on either side, so a part
        // covering only a glyph's edge still redraws it.
        if (texts[i].isEmpty() || !touches(QRectF(lefts[i] - 2, band.bottom + 15 - height, widths[i] + 4, height + 1)))
            continue;
        painter.drawText(QRectF(lefts[i], band.bottom, widths[i], 15),
                         Qt::AlignLeft | Qt::AlignBottom | Qt::TextDontClip, texts[i]);
    }
}

void TMntsgnlView::draw_curves(QPainter& painter, QList<RMntdata*> const& curves, QVector<RTmntVER> const& bands)
{
    // The envelope is used only when the model is not acting as working, the axis asks for it and
    // it has been computed; otherwise every step-th sample is drawn.
    if (!m_data->shouldActAsWorking() && m_axisX.shouldViewEnvelope() && !m_axisX.envelope.isEmpty())
        doDrawCurves_envelope(painter, curves, bands);
    else
        doDrawCurves_analogy(painter, curves, bands);
}

void TMntsgnlView::doDrawCurves_analogy(QPainter& painter, QList<RMntdata*> const& curves,
                                        QVector<RTmntVER> const& bands)
{
    // The sample step is the axis's skip count, five times larger while m_delayed is set.
    int const step = m_axisX.getDrwskipCount() * (m_delayed ? 5 : 1);
    bool const newMarks = m_data->option()->vslNewvalMark;
    bool const bold = m_data->option()->boldCurrent;
    int const first = m_axisX.firstIndex;
    for (int k = 0; k < curves.size(); ++k) {
        RMntdata const* curve = curves.at(k);
        if (!curve->drawing || !curve->visible)
            continue;
        RTmntVER const& band = bands.at(k);
        QPainterPath& path = *m_path;
        // One shared path is cleared and reused for each curve, sized up front for the number of
        // steps.
        path.clear();
        path.reserve((m_axisX.lastOffset + step) / step + 1);
        int const thick = curve->thickness;
        int const width = thick + (bold && curve == m_current ? 1 : 0);
        // Values beyond the curve's range stay inside its plot area rather
        // than running over the titles and the cursor texts.
        painter.save();
        painter.setClipRect(plotArea(band, width));
        QColor const color = curve->color;
        // The loss limit is lostLimit × 1000 in timestamp units; 50 gives 50000.
        long long const limit = static_cast<long long>(curve->lostLimit) * 1000;
        auto const lossMarker = [&](double x, double y) {
            painter.setPen(solidPen(color, thick + 1));
            int const r = 4 * thick;
            painter.drawLine(int(x - r), int(y - r), int(x + r), int(y + r));
            painter.drawLine(int(x - r), int(y + r), int(x + r), int(y - r));
        };
        auto const newMarker = [&](double x, double y) {
            painter.setPen(solidPen(color, 1.0));
            painter.setBrush(color);
            painter.drawEllipse(QRect(int(x - 2 * thick), int(y - 2 * thick), 4 * thick, 4 * thick));
            painter.setBrush(Qt::NoBrush);
        };
        // A part of the canvas takes the points from the last one before it
        // through the first one after it; the points before it only carry
        // the line's state on.
        QPointF before;
        bool hasBefore = false;
        bool started = false;
        bool beyond = false;
        // Points left of m_drawFrom are only remembered. The first line inside the part starts
        // from the last remembered point, so the segment entering the part is drawn. The first
        // point past m_drawTo sets `beyond` and ends the loop after the segment leaving the part.
        auto const put = [&](bool line, double x, double y) {
            if (x < m_drawFrom) {
                before = QPointF(x, y);
                hasBefore = true;
                return;
            }
            if (line && !started) {
                if (!hasBefore)
                    line = false;
                else
                    path.moveTo(before);
            }
            line ? path.lineTo(x, y) : path.moveTo(x, y);
            started = true;
            beyond = x > m_drawTo;
        };
        auto const inPart = [&](double x) { return x >= m_drawFrom && x <= m_drawTo; };
        bool previous = false;
        long long last = -1;
        // The first sample shown sits at the plot's left edge and starts the path, and its
        // timestamp starts the loss timing.
        if (first >= 0 && curve->oneval(first).valid) {
            double const y = yOf(curve, band, curve->oneval(first).value);
            if (std::isfinite(y)) {
                put(false, m_plotLeft, y);
                last = static_cast<long long>(m_data->getAxisTimestamp(first));
                previous = true;
            }
        }
        bool broken = false;
        int from = step;
        if (!curve->markLost && std::isfinite(m_drawFrom) && m_axisX.pixelsPerIndex > 0) {
            // Without loss marking a point's state is only whether a point
            // came before: the part's points start from the last one before
            // it, found backwards.
            int const inside = int(std::ceil((m_drawFrom - m_plotLeft) / m_axisX.pixelsPerIndex / step)) * step;
            if (inside > step) {
                from = inside;
                hasBefore = previous = false;
                for (int o = inside - step; o >= 0 && !hasBefore; o -= step) {
                    int const j = first + o;
                    if (j < 0 || !curve->oneval(j).valid)
                        continue;
                    double const y = yOf(curve, band, curve->oneval(j).value);
                    double const x = m_plotLeft + o * m_axisX.pixelsPerIndex;
                    if (finite(x, y)) {
                        before = QPointF(x, y);
                        hasBefore = previous = true;
                    }
                }
            }
        }
        // Invalid or non-finite samples are skipped without clearing `previous`, so the line
        // bridges them.
        for (int o = from; o <= m_axisX.lastOffset && !beyond; o += step) {
            int const j = first + o;
            if (j < 0)
                continue;
            ROneVal const& sample = curve->oneval(j);
            if (!sample.valid)
                continue;
            double const x = m_plotLeft + o * m_axisX.pixelsPerIndex;
            double const y = yOf(curve, band, sample.value);
            if (!finite(x, y))
                continue;
            long long const time = static_cast<long long>(m_data->getAxisTimestamp(j));
            bool marked = false;
            // Without loss marking, each point joins the one before it whenever there was one.
            if (!curve->markLost) {
                put(previous, x, y);
            } else if (!previous) {
                put(false, x, y);
                last = time;
            } else {
                // The window between the previous step and this one is scanned for new values. A
                // gap is two new values in it more than the limit apart.
                long long firstNew = -1;
                long long lastNew = -1;
                bool gap = false;
                for (int i = j - step + 1; i <= j; ++i) {
                    if (!curve->isNewVal(i))
                        continue;
                    long long const t = static_cast<long long>(m_data->getAxisTimestamp(i));
                    if (lastNew >= 0 && t - lastNew > limit)
                        gap = true;
                    if (firstNew < 0)
                        firstNew = t;
                    lastNew = t;
                }
                // No new value in the window: a broken line stays broken, and a line whose last
                // new value is more than the limit old breaks here with one cross marker.
                if (firstNew < 0) {
                    if (broken) {
                        put(false, x, y);
                    } else if (time - last > limit) {
                        put(false, x, y);
                        broken = true;
                        if (inPart(x))
                            lossMarker(x, y);
                        marked = true;
                    } else {
                        put(true, x, y);
                    }
                } else if (broken) {
                    put(false, x, y);
                    broken = false;
                    last = lastNew;
                } else if (!gap && firstNew - last <= limit) {
                    put(true, x, y);
                    last = lastNew;
                } else {
                    put(false, x, y);
                    last = lastNew;
                    if (inPart(x))
                        lossMarker(x, y);
                    marked = true;
                }
            }
            // No new-value dot is drawn where a loss cross already stands.
            if (newMarks && !marked && sample.newval && inPart(x))
                newMarker(x, y);
            previous = true;
        }
        // The current curve's line is one pixel thicker when boldCurrent is set; the whole path is
        // stroked once per curve.
        painter.setPen(solidPen(color, width));
        if (path.elementCount() > 0)
            painter.drawPath(path);
        painter.restore();
    }
}

void TMntsgnlView::doDrawCurves_envelope(QPainter& painter, QList<RMntdata*> const& curves,
                                         QVector<RTmntVER> const& bands)
{
    bool const newMarks = m_data->option()->vslNewvalMark;
    bool const bold = m_data->option()->boldCurrent;
    QPainterPath& path = *m_path;
    // envelope[k] lists the sample indexes kept for curve k; curves beyond the envelope's size are
    // not drawn.
    for (int k = 0; k < curves.size() && k < m_axisX.envelope.size(); ++k) {
        RMntdata const* curve = curves.at(k);
        if (!curve->drawing || !curve->visible)
            continue;
        QVector<int> const& entries = m_axisX.envelope.at(k);
        path.clear();
        path.reserve(m_axisX.envelope.first().size());
        int const width = curve->thickness + (bold && curve == m_current ? 1 : 0);
        painter.save();
        painter.setClipRect(plotArea(bands.at(k), width));
        bool started = false;
        for (int index : entries) {
            ROneVal const& sample = curve->oneval(index);
            if (!sample.valid)
                continue;
            double const x = xOf(index);
            double const y = yOf(curve, bands.at(k), sample.value);
            if (!finite(x, y))
                continue;
            // Consecutive valid entries are joined, and invalid or non-finite ones are skipped
            // without breaking the line.
            started ? path.lineTo(x, y) : path.moveTo(x, y);
            started = true;
            if (newMarks && sample.newval) {
                int const thick = curve->thickness;
                painter.setPen(solidPen(curve->color, 1.0));
                painter.setBrush(curve->color);
                painter.drawEllipse(QRect(int(x - 2 * thick), int(y - 2 * thick), 4 * thick, 4 * thick));
                painter.setBrush(Qt::NoBrush);
            }
        }
        painter.setPen(solidPen(curve->color, width));
        if (path.elementCount() > 0)
            painter.drawPath(path);
        painter.restore();
    }
}

void TMntsgnlView::draw_cursor_line(QPainter& painter, RMntdata const* curve, RTmntVER const& band)
{
    ROscilloOption const* option = m_data->option();
    // cursorOpacity is a percentage; 60 draws the cursors at 0.6 opacity.
    painter.setOpacity(option->cursorOpacity / 100.0);
    painter.setRenderHint(QPainter::Antialiasing, false);
    struct RCursor
    {
        QColor color;
        int offset;
        double x;
    };
    RCursor const cursors[2] = {{NS_UTLib::TColor::s_blue, m_axisX.cursorA, m_axisX.cursorAx},
                                {NS_UTLib::TColor::s_red, m_axisX.cursorB, m_axisX.cursorBx}};
    for (RCursor const& cursor : cursors) {
        QPen const pen(QBrush(cursor.color), option->cursorWidth, Qt::PenStyle(option->cursorStyle), Qt::SquareCap,
                       Qt::BevelJoin);
        painter.setPen(pen);
        if (option->vslCursorVer)
            painter.drawLine(int(cursor.x), int(band.top), int(cursor.x), int(band.bottom));
        // The horizontal line and the dot are drawn only on the current curve's band, at the
        // cursor sample's value.
        if (!curve || curve != m_current)
            continue;
        ROneVal const& sample = curve->oneval(m_axisX.firstIndex + cursor.offset);
        if (!sample.valid)
            continue;
        double const y = yOf(curve, band, sample.value);
        // A value beyond the curve's range has no place in the plot.
        QRectF const area = plotArea(band, option->cursorWidth);
        if (!std::isfinite(y) || y < area.top() || y > area.bottom())
            continue;
        if (option->vslCursorHor)
            painter.drawLine(QPointF(m_plotLeft, y), QPointF(m_plotRight, y));
        if (option->vslCursorVer || option->vslCursorHor) {
            QPen solid = pen;
            solid.setStyle(Qt::SolidLine);
            painter.setPen(solid);
            painter.setBrush(cursor.color);
            painter.setRenderHint(QPainter::Antialiasing, true);
            dot(painter, cursor.offset * m_axisX.pixelsPerIndex + m_plotLeft, y);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setBrush(Qt::NoBrush);
        }
    }
    // The range lines are drawn only when both range ends are above 0.
    if (m_axisX.rangeStartX > 0 && m_axisX.rangeEndX > 0) {
        painter.setPen(QPen(QBrush(NS_UTLib::TColor::s_black), 1.0, Qt::DashLine));
        for (int x : {m_axisX.rangeStartX, m_axisX.rangeEndX})
            painter.drawLine(QPointF(x, band.top), QPointF(x, band.bottom));
    }
}

void TMntsgnlView::draw_mark_and_differ(QPainter& painter, QList<RMntdata*> const& curves,
                                        QVector<RTmntVER> const& bands)
{
    // With an opaque background, text and the gaps of dotted lines are backed in white.
    painter.setBackground(NS_UTLib::TColor::s_white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    if (curves.isEmpty())
        return;
    ROscilloOption const* option = m_data->option();
    int const current = curves.indexOf(const_cast<RMntdata*>(m_current));
    // Stored deltas come first, then the cursor delta, the stored marks and the cursor marks, so
    // marks lie on top. Each stored kind needs both the global option and the curve's own flag.
    bool const currentShown = current >= 0 && m_current->visible;
    auto const shown = [](RMntdata const* c) { return c->drawing && c->visible; };
    if (option->vslDelta) {
        for (int k = 0; k < curves.size(); ++k) {
            if (shown(curves.at(k)) && curves.at(k)->vslDelta) {
                for (RDelta const& delta : curves.at(k)->deltas)
                    doDrawDelta(painter, curves.at(k), bands.at(k), delta);
            }
        }
    }
    // The cursors become absolute sample indexes for the transient delta and marks.
    int const a = m_axisX.firstIndex + m_axisX.cursorA;
    int const b = m_axisX.firstIndex + m_axisX.cursorB;
    if (currentShown && (option->vslCursorDeltaX || option->vslCursorDeltaY)) {
        painter.setOpacity(option->cursorOpacity / 100.0);
        doDrawDelta(painter, m_current, bands.at(current),
                    RDelta(a, b, option->vslCursorDeltaX, option->vslCursorDeltaY, m_current));
        painter.setOpacity(1.0);
    }
    if (option->vslMark) {
        for (int k = 0; k < curves.size(); ++k) {
            if (shown(curves.at(k)) && curves.at(k)->vslMark) {
                for (RMark const& mark : curves.at(k)->marks)
                    doDrawMark(painter, curves.at(k), bands.at(k), mark);
            }
        }
    }
    if (currentShown && option->vslCursorMark) {
        painter.setOpacity(option->cursorOpacity / 100.0);
        doDrawMark(painter, m_current, bands.at(current), RMark(a, m_current));
        doDrawMark(painter, m_current, bands.at(current), RMark(b, m_current));
        painter.setOpacity(1.0);
    }
}

void TMntsgnlView::doDrawDelta(QPainter& painter, RMntdata const* curve, RTmntVER const& band, RDelta const& delta)
{
    ROneVal const& sa = curve->oneval(delta.indexA);
    ROneVal const& sb = curve->oneval(delta.indexB);
    if (!sa.valid || !sb.valid)
        return;
    QPointF pa(xOf(delta.indexA), yOf(curve, band, sa.value));
    QPointF pb(xOf(delta.indexB), yOf(curve, band, sb.value));
    if (!finite(pa.x(), pa.y()) || !finite(pb.x(), pb.y()))
        return;
    // After the swap pa is the left point.
    if (pb.x() < pa.x())
        std::swap(pa, pb);
    QColor const color = delta.getColor(curve->color);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen dotted(QBrush(color), 1.0, Qt::DotLine);
    painter.setPen(dotted);
    painter.setBrush(Qt::NoBrush);
    // A right triangle: the hypotenuse joins the points, the vertical leg stands under the higher
    // point, and the horizontal leg runs at the lower point's level. deltaY sits on the vertical
    // leg, deltaX on the horizontal one, and dots mark all three corners.
    int const left = int(pa.x());
    int const right = left + int(pb.x() - pa.x()) - 1;
    int const top = int(std::min(pa.y(), pb.y()));
    int const bottom = top + int(std::fabs(pa.y() - pb.y())) - 1;
    bool const rightHigher = pb.y() < pa.y();
    QPointF corner;
    if (rightHigher) {
        painter.drawLine(left, bottom, right, top);
        painter.drawLine(right, top, right, bottom);
        corner = QPointF(right, bottom);
    } else {
        painter.drawLine(left, top, right, bottom);
        painter.drawLine(left, top, left, bottom);
        corner = QPointF(left, bottom);
    }
    painter.drawLine(left, bottom, right, bottom);
    QPointF const higher = rightHigher ? pb : pa;
    if (delta.vslY) {
        // In the curve's decimals, a flat delta too: "0.00", not "0".
        double const dy = std::fabs(sa.value - sb.value);
        QString const text = tr("deltaY = %1")
                                 .arg(curve->decimals >= 0 ? QString::number(dy, 'f', curve->decimals)
                                                           : NS_UTLib::double2Text(dy, curve->decimals));
        framedText(painter, boxAround(painter, text, higher.x(), (pa.y() + pb.y()) / 2), text, Qt::AlignCenter);
    }
    if (delta.vslCmmt && !delta.comment.isEmpty()) {
        QRectF const r(QPointF(left, top), QPointF(right, bottom));
        framedText(painter, boxAround(painter, delta.comment, r.center().x(), r.center().y()), delta.comment,
                   Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (delta.vslX) {
        // deltaX is the difference of the two axis flags, not of the indexes, in general 'g'
        // notation.
        double const dx = std::fabs(m_data->getAxisFlag(delta.indexA) - m_data->getAxisFlag(delta.indexB));
        QString const text = tr("deltaX = %1").arg(dx, 0, 'g');
        framedText(painter, boxAround(painter, text, (left + right) / 2.0, bottom), text, Qt::AlignCenter);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QBrush(color), 1.0));
    painter.setBrush(color);
    dot(painter, corner.x(), corner.y());
    dot(painter, pa.x(), pa.y());
    dot(painter, pb.x(), pb.y());
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void TMntsgnlView::doDrawMark(QPainter& painter, RMntdata const* curve, RTmntVER const& band, RMark const& mark)
{
    ROneVal const& sample = curve->oneval(mark.index);
    if (!sample.valid)
        return;
    double const x = xOf(mark.index);
    double const y = yOf(curve, band, sample.value);
    if (!finite(x, y))
        return;
    QColor const color = mark.getColor(curve->color);
    painter.setPen(QPen(QBrush(color), 2.0));
    painter.setBrush(color);
    painter.setRenderHint(QPainter::Antialiasing, true);
    dot(painter, x, y);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A 24 px cross through the dot. The X text sits to its right, the Y text above it, and the
    // comment below in a dotted frame.
    painter.drawLine(QPointF(x - 12, y), QPointF(x + 12, y));
    painter.drawLine(QPointF(x, y - 12), QPointF(x, y + 12));
    painter.setBrush(Qt::NoBrush);
    if (mark.vslX) {
        QString const text = tr("Axis(X)=%1").arg(m_data->getAxisDisplayX(mark.index));
        QSizeF const size = painter.fontMetrics().size(Qt::TextSingleLine, text);
        framedText(painter, QRectF(x + 12 + 4 + 2, y - size.height() / 2, size.width(), size.height()), text,
                   Qt::AlignCenter);
    }
    if (mark.vslY) {
        QString const text = tr("Value(Y)=%1").arg(NS_UTLib::double2Text(sample.value, curve->decimals));
        QSizeF const size = painter.fontMetrics().size(Qt::TextSingleLine, text);
        framedText(painter, QRectF(x - size.width() / 2, y - 12 - 4 - size.height(), size.width(), size.height()), text,
                   Qt::AlignCenter);
    }
    if (mark.vslCmmt && !mark.comment.isEmpty()) {
        QSizeF const size = painter.fontMetrics().size(Qt::TextSingleLine, mark.comment);
        painter.setPen(QPen(QBrush(color), 2.0, Qt::DotLine));
        framedText(painter, QRectF(x - size.width() / 2, y + 12 + 4, size.width(), size.height()), mark.comment,
                   Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void TMntsgnlView::draw_cursor_info(QPainter& painter, QRect const& content)
{
    ROscilloOption const* option = m_data->option();
    auto const text = [this](int index) {
        // Places are one-based: index 9 shows "10 / capacity". An index outside the data shows
        // "---" for both the place and the axis text.
        bool const inside = index + 1 >= 1 && index + 1 <= m_data->count();
        QString const place = inside ? QString::number(index + 1) : QStringLiteral("---");
        QString const at = inside ? m_data->getAxisDisplayX(index) : QStringLiteral("---");
        return QStringLiteral("[ %1 / %2 @%3 ]").arg(place).arg(m_data->capacity()).arg(at);
    };
    painter.setPen(QPen(QBrush(NS_UTLib::TColor::s_red), option->cursorWidth, Qt::PenStyle(option->cursorStyle)));
    painter.setBrush(Qt::red);
    // Cursor B's text is at the top right in red; cursor A's is at the top left in blue, after the
    // buffer kind.
    painter.drawText(content, Qt::AlignRight | Qt::AlignTop, text(m_axisX.firstIndex + m_axisX.cursorB));
    painter.setPen(QPen(QBrush(NS_UTLib::TColor::s_blue), option->cursorWidth, Qt::PenStyle(option->cursorStyle)));
    painter.setBrush(Qt::blue);
    QString const buffer = option->isLineBuffer() ? tr("linear buffer") : tr("loop buffer");
    painter.drawText(content, Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral(" %1 %2").arg(buffer, text(m_axisX.firstIndex + m_axisX.cursorA)));
    painter.setBrush(Qt::NoBrush);
}

void TMntsgnlView::draw_warning_if_bufferfull(QPainter& painter, QRect const& content)
{
    // Only a working model with a full linear buffer shows the warning.
    if (!m_data->shouldActAsWorking() || !m_data->isFull() || !m_data->option()->isLineBuffer())
        return;
    drawNotice(painter, content, tr("liner buffer is full,samping to freeze"), NS_UTLib::TColor::s_red);
}

} // namespace N_OscilloView
} // namespace NS_GvxClass
