#pragma once

// A paint device that draws nothing and keeps each text painted on it, as it
// was handed to the paint engine (so a text a view shortened to its room
// shows shortened), with the box its line takes in device coordinates: for
// the tests that check that a widget paints a text whole, or two texts
// apart. Paint a widget on it with QWidget::render.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QVector>

#include <climits>

class TTextLog : public QPaintDevice
{
public:
    explicit TTextLog(QSize size)
        : m_size(size)
        , m_engine(this)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }

    QStringList texts;
    QVector<QRectF> boxes; // one per text: from its ascent to its descent

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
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
        explicit TEngine(TTextLog* log)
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
        void drawPath(QPainterPath const&) override {}
        void drawTextItem(QPointF const& baseline, QTextItem const& item) override
        {
            m_log->texts.append(item.text());
            QRectF const box(baseline.x(), baseline.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            m_log->boxes.append(painter()->deviceTransform().mapRect(box));
        }

    private:
        TTextLog* m_log;
    };

    QSize m_size;
    mutable TEngine m_engine;
};
