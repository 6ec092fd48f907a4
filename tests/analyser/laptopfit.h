#pragma once

// The analyser's main window on a laptop's screen of 1366 x 768 with a
// desktop panel: the window may be 1366 x 728, and the user must still reach
// every launcher button (scrolling the column where it cannot stand whole),
// the status bar and every control of the views, and so at the size the
// window first opens with there (scrolling a view's panel where it cannot
// stand whole). Shared by the headless tests and the sessions on a real X
// server.

#include "shell/leftdocking.h"
#include "shell/mainwnd.h"
#include "views/candbview.h"
#include "views/dataflowview.h"
#include "views/datatxview.h"
#include "views/obdclientview.h"
#include "views/oscrtvalview.h"
#include "views/phyvalview.h"

#include <gvxclass/childframe.h>
#include <gvxclass/pixmapbutton.h>
#include <gvxclass/statusbar.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <functional>

#include "wheelturn.h"

// The room a window has on the laptop's screen beside the panel.
inline QSize laptopRoom()
{
    return QSize(1366, 728);
}

// The size the window first opens with on that screen (two thirds of it).
inline QSize defaultWindowSize()
{
    return QSize(910, 512);
}

// A widget's rectangle on the screen.
inline QRect globalRect(QWidget const* widget)
{
    return QRect(widget->mapToGlobal(QPoint()), widget->size());
}

// The part of the widget its ancestors up to its window leave in sight.
inline QRect sightOf(QWidget const* widget)
{
    QRect sight = globalRect(widget);
    for (QWidget const* up = widget->parentWidget(); up; up = up->parentWidget()) {
        sight &= globalRect(up);
        if (up->isWindow())
            break;
    }
    return sight;
}

// One launcher button and its label, by name, with the view it opens.
struct RLauncherEntry
{
    char const* button;
    char const* label;
    std::function<QWidget*(NS_Brastel::TMainWnd const&)> view;
};

inline QList<RLauncherEntry> launcherEntries()
{
    using NS_Brastel::TMainWnd;
    return {
        {"m_pBNPhyval", "label_phyval", [](TMainWnd const& w) -> QWidget* { return w.phyvalDetailView(); }},
        {"m_pBNFlwView", "label_flwview", [](TMainWnd const& w) -> QWidget* { return w.dataFlowView(); }},
        {"m_pBNLumacet", "label_lumacet", [](TMainWnd const& w) -> QWidget* { return w.oscRTValView(); }},
        {"m_pBNTransmit", "label_transmit", [](TMainWnd const& w) -> QWidget* { return w.dataTxView(); }},
        {"m_pBNCANdb", "label_candb", [](TMainWnd const& w) -> QWidget* { return w.candbView(); }},
        {"m_pBNUtility", "label_utility", [](TMainWnd const& w) -> QWidget* { return w.utilityView(); }},
        {"m_pBNOBDClient", "label_obdclient", [](TMainWnd const& w) -> QWidget* { return w.obdClientView(); }},
        {"m_pBNOptVal", "label_optval", [](TMainWnd const& w) -> QWidget* { return w.configView(); }},
    };
}

// Whether `place` lies in `sight` as far as it can: along each direction
// whole, or filling the sight where it is longer than the sight.
inline bool withinSight(QRect const& place, QRect const& sight)
{
    auto fits = [](int from, int to, int sightFrom, int sightTo) {
        return (from >= sightFrom && to <= sightTo) ||
               (to - from > sightTo - sightFrom && from <= sightFrom && to >= sightTo);
    };
    return fits(place.left(), place.right(), sight.left(), sight.right()) &&
           fits(place.top(), place.bottom(), sight.top(), sight.bottom());
}

// Brings `parts` into the sight of the scroll area `area` (as far as they
// fit) as a user does: turning the mouse wheel with the pointer in the
// middle of it (sideways for a part cut at the left or right) while its
// scroll bar shows that more lies there; the wheel goes to the widget under
// the pointer, a field of the area's panel as well. False when they cannot
// be brought into sight.
inline bool scrollIntoSight(QAbstractScrollArea* area, QList<QWidget*> const& parts)
{
    QWidget* viewport = area->viewport();
    for (int turn = 0; turn < 100; ++turn) {
        const QRect sight = sightOf(viewport);
        QRect place;
        for (QWidget const* part : parts)
            place |= globalRect(part);
        if (withinSight(place, sight))
            return true;
        const bool upright = !withinSight(QRect(sight.left(), place.top(), sight.width(), place.height()), sight);
        QScrollBar* bar = upright ? area->verticalScrollBar() : area->horizontalScrollBar();
        if (!bar->isVisible())
            return false;
        const int notches = (upright ? place.top() < sight.top() : place.left() < sight.left()) ? 1 : -1;
        const QPoint delta = upright ? QPoint(0, 120 * notches) : QPoint(120 * notches, 0);
        turnWheel(viewport->window(), viewport->mapToGlobal(viewport->rect().center()), delta);
    }
    return false;
}

// The same for a launcher button and its label in the launcher's column.
inline bool scrollIntoSight(NS_Brastel::TLeftToolDocking* docking, QWidget* button, QWidget* label)
{
    return scrollIntoSight(docking->scrollArea(), {button, label});
}

// The visible controls of the view that are not whole in sight inside its
// window, not whole inside `room`, or squeezed below their height. A control
// on a scrolled panel of the view counts once the wheel has brought it into
// the panel's sight (as far as it fits there); controls inside another
// scroll area of the view's own (a table, a list) are that area's to show.
inline QStringList cutControls(QWidget* top, QRect const& room)
{
    QStringList cut;
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                             qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             qobject_cast<QAbstractSlider*>(widget) ||
                             widget->inherits("NS_GvxClass::TPixmapPushButton") ||
                             widget->inherits("NS_GvxClass::TPixmapToggleButton");
        if (!control || !widget->isVisible())
            continue;
        QAbstractScrollArea* nearest = nullptr;
        for (QWidget* up = widget->parentWidget(); up && up != top && !nearest; up = up->parentWidget())
            nearest = qobject_cast<QAbstractScrollArea*>(up);
        if (nearest && !qobject_cast<QScrollArea*>(nearest))
            continue;
        // On the panel, not one of its scroll bars.
        QAbstractScrollArea* panel = nearest && nearest->viewport()->isAncestorOf(widget) ? nearest : nullptr;
        const bool scrolled = panel && scrollIntoSight(panel, {widget});
        const QRect place = globalRect(widget);
        const QRect seen = sightOf(widget);
        // Squeezed below the height of a line, its text no longer shows.
        const bool squeezed =
            !qobject_cast<QAbstractSlider*>(widget) && widget->height() < widget->fontMetrics().height();
        const bool reached = panel ? scrolled && room.contains(seen) : seen == place && room.contains(place);
        if (!reached || squeezed)
            cut << QStringLiteral("%1 %2 (%3,%4 %5x%6)")
                       .arg(QLatin1String(widget->metaObject()->className()), widget->objectName())
                       .arg(place.x())
                       .arg(place.y())
                       .arg(place.width())
                       .arg(place.height());
    }
    return cut;
}

// The window's smallest size, as its layout has it now.
inline QSize smallestSize(NS_Brastel::TMainWnd& window)
{
    window.layout()->activate();
    return window.minimumSize().expandedTo(window.minimumSizeHint());
}

// With the window at the laptop's room (or at the size it first opens with),
// opens every view in turn through its launcher button, scrolled into sight
// where needed; after each the window keeps its size and can still be made
// no larger, and the status bar, the view and every control of it are whole
// in sight inside `room` (the screen's, or the window's own where there is
// no real screen), scrolled there where the view scrolls. `opened` runs
// after each view, with the button's name.
inline void reachEveryView(NS_Brastel::TMainWnd& window, QRect const& room,
                           std::function<void(QString const&)> const& opened = {})
{
    const QSize size = window.size();
    NS_Brastel::TLeftToolDocking* launcher = window.leftToolDocking();
    for (RLauncherEntry const& entry : launcherEntries()) {
        const QString name = QLatin1String(entry.button);
        auto* button = launcher->findChild<QWidget*>(name);
        auto* label = launcher->findChild<QWidget*>(QLatin1String(entry.label));
        QVERIFY2(button && button->isVisible() && label && label->isVisible(), qPrintable(name));
        QVERIFY2(scrollIntoSight(launcher, button, label), qPrintable(name));
        for (QWidget const* part : {button, label})
            QVERIFY2(room.contains(globalRect(part)) && sightOf(part) == globalRect(part), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget* view = entry.view(window);
        QVERIFY2(view, qPrintable(name));
        QCoreApplication::processEvents();

        const QSize smallest = smallestSize(window);
        QVERIFY2(
            smallest.width() <= size.width() && smallest.height() <= size.height(),
            qPrintable(
                QStringLiteral("%1: smallest window %2x%3").arg(name).arg(smallest.width()).arg(smallest.height())));
        QVERIFY2(window.size() == size,
                 qPrintable(QStringLiteral("%1: window %2x%3").arg(name).arg(window.width()).arg(window.height())));
        QWidget* status = window.getStatusBar();
        QVERIFY(status && status->isVisible());
        QVERIFY2(room.contains(globalRect(status)) && sightOf(status) == globalRect(status), qPrintable(name));
        const QRect place = globalRect(view);
        QVERIFY2(room.contains(place) && sightOf(view) == place,
                 qPrintable(QStringLiteral("%1: view at %2,%3 %4x%5, in sight %6x%7")
                                .arg(name)
                                .arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height())
                                .arg(sightOf(view).width())
                                .arg(sightOf(view).height())));
        const QStringList cut = cutControls(view, room);
        QVERIFY2(cut.isEmpty(), qPrintable(name + QLatin1String(": ") + cut.join(QLatin1String("; "))));
        if (opened)
            opened(name);
    }
}
