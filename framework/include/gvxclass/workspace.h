#pragma once

// The MDI area of the main window. Every child frame lives in a sub-window
// of its own and has a tab in the tab bar beside the area; the tab's
// position is the frame's index. The workspace shows, activates, tiles and
// removes child frames and keeps tabs and indexes in step.

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMultiHash>
#include <QPointer>

#include <functional>

class QTabBar;

namespace NS_GvxClass {

class TChildFrame;

// The sub-window that hosts one child frame; deleted when it closes.
class TMdiWindow : public QMdiSubWindow
{
    Q_OBJECT

public:
    TMdiWindow();

protected:
    // The close goes ahead only when the child frame and the main window
    // both permit it.
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class TWorkspace : public QMdiArea
{
    Q_OBJECT

public:
    // The tab bar is not owned; a TMdiTabBar's requests are served.
    TWorkspace(QTabBar* tabBar, QWidget* parent);
    ~TWorkspace() override;

    void insertChildFrame(TChildFrame* frame);
    // Removes and deletes the frame's sub-window (and the frame) without
    // asking it; null does so for every frame.
    void removeChildFrame(TChildFrame const* frame);
    // Closes the frame's sub-window, which the frame may refuse; null asks
    // every frame.
    void closeChildFrame(TChildFrame* frame);
    // The frame of the current sub-window, or null.
    TChildFrame* getActiveChildFrame() const;
    QList<TChildFrame*> listOfChildFrameAll() const;
    int getChildFrameCount() const { return m_children.size(); }

public slots:
    // Shows and activates the frame; exclusive closes every other first.
    void showChildFrame(NS_GvxClass::TChildFrame* frame, bool exclusive);
    // One above the other.
    void tileVertical();
    void tileCascade();
    // Side by side.
    void tileHorizontal();
    // A grid of about the square root of the count per row and column.
    void tileBoxLayout();
    void slotChildFrameDeleted(NS_GvxClass::TChildFrame* frame);
    void slotChildFrameActivated(QMdiSubWindow* window);
    void slotChildFrameTitleChanged(NS_GvxClass::TChildFrame* frame);
    void slotVslChildFrame(int index);
    void slotCloseChildFrame(int index);
    void slotVslTabBar(bool visible, NS_GvxClass::TChildFrame* frame);

private:
    TChildFrame* frameOfTab(int index) const;
    // The frames in table order, after showing the current sub-window
    // normal; empty when there is nothing to lay out.
    QList<TMdiWindow*> windowsForTiling();

    QMultiHash<TChildFrame const*, TMdiWindow*> m_children;
    QPointer<QTabBar> m_tabBar;
};

// Whether any part of the widget can be seen: it is visible, its window is
// not minimised, it is not clipped away by its parents, and not wholly
// under the sub-windows stacked above the sub-window that holds it
// (whatever their style paints). Views that refresh on a timer skip their
// work while it is false.
bool isWidgetExposed(QWidget const* widget);

// Tells a view that stopped its work while it could not be seen that it is
// back in sight without waiting for a paint (a restored window may show its
// former pixels without one): on every show of the widget (its window
// restored, its tab or sub-window back) and whenever the window holding it
// comes back from minimised, whichever of the two the window system
// delivers first. A child of the widget.
class TSightWatch : public QObject
{
public:
    TSightWatch(QWidget* widget, std::function<void()> seen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* const m_widget;
    QPointer<QWidget> m_window;
    std::function<void()> const m_seen;
};

} // namespace NS_GvxClass
