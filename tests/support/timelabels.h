#pragma once

// The time labels a curve canvas draws under its plot: the box of each grid
// line's label as one frame paints it, for the tests that check that they
// stay apart and inside the canvas.

#include <gvxclass/mntsgnlview.h>
#include <gvxclass/oscdata.h>

#include <QVector>

#include "paintlog.h"

struct RTimeLabel
{
    QRectF box;   // the whole text
    QRectF shown; // what of it the clip lets show
};

// Paints the canvas twice (the first frame lays the plot out) and returns
// the lowest box of each grid line's label text (the label, not a curve
// value that reads the same), with what of it shows.
inline QVector<RTimeLabel> timeLabelBoxes(NS_GvxClass::N_OscilloView::TMntsgnlView* canvas,
                                          NS_GvxClass::TOscData const* data)
{
    TPaintLog first(canvas->size());
    canvas->render(&first);
    TPaintLog log(canvas->size());
    canvas->render(&log);
    QVector<RTimeLabel> labels;
    for (int i = 0; i <= 5; ++i) {
        const int index = canvas->axisX().firstIndex + i * canvas->axisX().pointsPerGrid;
        if (index < 0 || index >= data->count())
            continue;
        int lowest = -1;
        for (int k = 0; k < log.texts.size(); ++k) {
            if (log.texts.at(k) == data->getAxisDisplayX(index) &&
                (lowest < 0 || log.boxes.at(k).top() > log.boxes.at(lowest).top()))
                lowest = k;
        }
        if (lowest < 0)
            continue;
        // A label drawn in a clip narrower than its text shows cut: only
        // its visible part counts.
        QRectF const box = log.boxes.at(lowest);
        QRectF const clip = log.clips.at(lowest);
        labels.append({box, clip.isNull() ? box : box.intersected(clip)});
    }
    return labels;
}

// Empty when the labels are two or more, whole, apart and inside the
// canvas; else what is wrong.
inline QString timeLabelFault(QVector<RTimeLabel> const& labels, int canvasWidth)
{
    if (labels.size() < 2)
        return QStringLiteral("%1 label(s) drawn").arg(labels.size());
    for (int a = 0; a < labels.size(); ++a) {
        QRectF const box = labels.at(a).box;
        if (labels.at(a).shown.width() < box.width() - 0.5)
            return QStringLiteral("label %1 is cut to %2 of its %3 pixels")
                .arg(a)
                .arg(labels.at(a).shown.width())
                .arg(box.width());
        if (box.left() < 0 || box.right() > canvasWidth)
            return QStringLiteral("label %1 runs out of the canvas").arg(a);
        for (int b = a + 1; b < labels.size(); ++b)
            if (box.intersects(labels.at(b).box))
                return QStringLiteral("labels %1 and %2 overlap").arg(a).arg(b);
    }
    return QString();
}
