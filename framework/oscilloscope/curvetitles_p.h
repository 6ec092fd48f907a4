#pragma once

// The lists of curves (the navigator, the curve choice and the unify-axis
// dialog) title each row in column 0 by its curve. A new name or channel of
// one curve may change the titles of the others (a name shared by curves
// of two channels carries the channel), so every row is titled again.

#include <gvxclass/oscdata.h>

#include <QString>
#include <QTreeWidget>

namespace NS_GvxClass {
namespace N_OscilloView {

// The title of a curve in a list bound to `data`; its name without data.
inline QString curveRowTitle(TOscData const* data, RMntdata const* curve)
{
    return data ? data->curveTitle(curve) : curve->name;
}

// Titles every top-level row of the tree whose curve (curveOf(item)) is
// known; an empty title becomes untitled(row).
template <class CurveOf, class Untitled>
void frshCurveTitles(QTreeWidget* tree, TOscData const* data, CurveOf const& curveOf, Untitled const& untitled)
{
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = tree->topLevelItem(row);
        if (RMntdata const* curve = curveOf(item)) {
            QString const title = curveRowTitle(data, curve);
            item->setText(0, title.isEmpty() ? untitled(row) : title);
        }
    }
}

// The same, an empty title staying empty.
template <class CurveOf>
void frshCurveTitles(QTreeWidget* tree, TOscData const* data, CurveOf const& curveOf)
{
    frshCurveTitles(tree, data, curveOf, [](int) { return QString(); });
}

} // namespace N_OscilloView
} // namespace NS_GvxClass
