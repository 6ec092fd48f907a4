#pragma once

// A paint device that keeps what a frame draws instead of pixels: each text
// as it was handed to the paint engine (so a text a view shortened to its
// room shows shortened) with the box its line takes, each path with its
// element count and bounds, each circle and each line with the pen they
// were drawn with and the painter's clip (its bounding rectangle, null
// without one), all in device coordinates. For the tests that check that a
// widget paints a text whole, two texts apart, or its lines where they
// belong. Paint a widget on it with QWidget::render.

#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QVector>

class TPaintLog : public QPaintDevice
{
public:
    struct RLine
    {
        QLineF line;
        QPen pen;
        QRectF clip;
        // What of the line can reach the device: its bounds within the clip.
        QRectF shown() const { return clipped(QRectF(line.p1(), line.p2()).normalized(), clip); }
    };
    struct RCircle
    {
        QRectF box;
        QPen pen;
        QRectF clip;
        QRectF shown() const { return clipped(box, clip); }
    };
    struct RPath
    {
        int elements;
        QPen pen;
        QRectF bounds;
        QRectF clip;
        QRectF shown() const { return clipped(bounds, clip); }
    };

    explicit TPaintLog(QSize size)
        : m_size(size)
        , m_engine(this)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }

    // The circles drawn with a pen of `color`.
    QVector<QRectF> circlesIn(QColor const& color) const
    {
        QVector<QRectF> out;
        for (RCircle const& c : circles)
            if (c.pen.color() == color)
                out.append(c.box);
        return out;
    }

    QStringList texts;
    QVector<QRectF> boxes; // one per text: from its ascent to its descent
    QVector<QRectF> clips; // one per text: the clip it was drawn in, null when none
    QVector<RLine> lines;
    QVector<RCircle> circles;
    QVector<RPath> paths;

protected:
    // A flat or thin shape keeps its extent: QRectF::intersected would drop
    // a line of no height.
    static QRectF clipped(QRectF const& shape, QRectF const& clip)
    {
        if (clip.isNull())
            return shape;
        QPointF const from(qMax(shape.left(), clip.left()), qMax(shape.top(), clip.top()));
        QPointF const to(qMin(shape.right(), clip.right()), qMin(shape.bottom(), clip.bottom()));
        if (from.x() > to.x() || from.y() > to.y())
            return QRectF();
        return QRectF(from, to);
    }

    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class TEngine : public QPaintEngine
    {
    public:
        explicit TEngine(TPaintLog* log)
            : QPaintEngine(AllFeatures)
            , m_log(log)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(QPaintEngineState const&) override {}
        Type type() const override { return User; }
        void drawPixmap(QRectF const&, QPixmap const&, QRectF const&) override {}
        void drawPolygon(QPointF const*, int, PolygonDrawMode) override {}
        void drawRects(QRectF const*, int) override {}
        void drawTextItem(QPointF const& baseline, QTextItem const& item) override
        {
            m_log->texts.append(item.text());
            QRectF const box(baseline.x(), baseline.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            m_log->boxes.append(painter()->deviceTransform().mapRect(box));
            m_log->clips.append(clip());
        }
        void drawPath(QPainterPath const& path) override
        {
            // The painter strokes a dotted line on an opaque ground as a
            // path of one segment: kept as the line it is.
            if (path.elementCount() == 2 && path.elementAt(0).isMoveTo() && path.elementAt(1).isLineTo()) {
                QLineF const line(path.elementAt(0), path.elementAt(1));
                m_log->lines.append({painter()->deviceTransform().map(line), painter()->pen(), clip()});
                return;
            }
            m_log->paths.append({path.elementCount(), painter()->pen(),
                                 painter()->deviceTransform().mapRect(path.controlPointRect()), clip()});
        }
        void drawEllipse(QRectF const& box) override
        {
            m_log->circles.append({painter()->deviceTransform().mapRect(box), painter()->pen(), clip()});
        }
        void drawLines(QLineF const* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                m_log->lines.append({painter()->deviceTransform().map(lines[i]), painter()->pen(), clip()});
        }

    private:
        QRectF clip() const
        {
            QPainter const* p = painter();
            return p->hasClipping() ? p->deviceTransform().mapRect(p->clipBoundingRect()) : QRectF();
        }

        TPaintLog* m_log;
    };

    QSize m_size;
    mutable TEngine m_engine;
};
