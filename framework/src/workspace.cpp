/*
 * Hosts child frames as MDI sub-windows, each optionally mirrored by a tab, and decides when they
 * may close and how they are shown and tiled. TWorkspace keeps a table from each frame to its
 * TMdiWindow. A frame enters through insertChildFrame and leaves when it reports its deletion.
 * Each tab's data holds its frame's pointer, so tab indices map back to frames.
 * TMdiWindow::closeEvent lets the frame and the main window veto a close, and isWidgetExposed and
 * TSightWatch tell whether a widget can be seen and when it shows again.
 */
#include <gvxclass/workspace.h>

#include <gvxclass/application.h>
#include <gvxclass/centralframe.h>
#include <gvxclass/childframe.h>
#include <gvxclass/mainwindow.h>

#include <quillon/conversions.h>

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>

#include <cmath>

namespace NS_GvxClass {

namespace {

// True unless the program's main window forbids closing child frames.
bool userMayCloseChildFrames()
{
    TApplication* app = TApplication::inst();
    auto* window = app ? qobject_cast<TMainWindow*>(app->getMainFrame()) : nullptr;
    // With no application, or no TMainWindow as main frame, closing is allowed.
    return !window || window->isUserCloseChildFramePermitted();
}

// Qt's title placeholder: it shows as the modified mark only while the window is marked modified.
const QString kModifiedMark = QStringLiteral("[*]");

} // namespace

// ---- TMdiWindow ----

TMdiWindow::TMdiWindow()
    : QMdiSubWindow(nullptr, Qt::WindowFlags())
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The sub-window paints all of its ground itself. A style sheet leaves
    // its ground unpainted, and Qt then paints every sub-window beneath it
    // whenever a widget of this one repaints: a value or a blinking text
    // cursor repainted the views behind the front one many times a second.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("FILE[*]"));
}

void TMdiWindow::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        // The palette fill comes first, so the whole rect is painted even where the style draws
        // nothing.
        painter.fillRect(event->rect(), palette().brush(backgroundRole()));
        // The style sheet's ground, where it gives one.
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
    // The scope above ends the painter before the base class paints.
    QMdiSubWindow::paintEvent(event);
}

void TMdiWindow::closeEvent(QCloseEvent* event)
{
    auto* frame = qobject_cast<TChildFrame*>(widget());
    // The frame's own veto is asked first, then the main window's; either one keeps the sub-window
    // open.
    if (frame && !frame->isClosePermitted()) {
        event->ignore();
        return;
    }
    if (!userMayCloseChildFrames()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

bool TMdiWindow::event(QEvent* event)
{
    return QMdiSubWindow::event(event);
}

// ---- TWorkspace ----

TWorkspace::TWorkspace(QTabBar* tabBar, QWidget* parent)
    : QMdiArea(parent)
    , m_tabBar(tabBar)
{
    setActivationOrder(QMdiArea::StackingOrder);
    connect(this, &QMdiArea::subWindowActivated, this, &TWorkspace::slotChildFrameActivated);
    if (auto* mdiTabBar = qobject_cast<TMdiTabBar*>(tabBar)) {
        connect(mdiTabBar, &TMdiTabBar::sgnlActvRequest, this, &TWorkspace::slotVslChildFrame);
        connect(mdiTabBar, &TMdiTabBar::sgnlCloseRequest, this, &TWorkspace::slotCloseChildFrame);
    }
}

TWorkspace::~TWorkspace()
{
    // Frames that veto their close stay in the table.
    closeChildFrame(nullptr);
    // Frames that stayed are destroyed with the area's widgets, after this
    // object: they must not report to it any more.
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    m_children.clear();
}

void TWorkspace::insertChildFrame(TChildFrame* frame)
{
    frame->updatePixmapForMIvisual();
    auto* window = new TMdiWindow();
    window->setSystemMenu(nullptr);
    window->setWidget(frame);
    addSubWindow(window);
    m_children.insert(frame, window);
    window->setWindowIcon(frame->getWndIcon());

    connect(frame, &TChildFrame::sgnlDelNotify, this, &TWorkspace::slotChildFrameDeleted);
    connect(frame, &TChildFrame::sgnlVslRequest, this, &TWorkspace::showChildFrame);
    connect(frame, &TChildFrame::sgnlTtlChgdNotify, this, &TWorkspace::slotChildFrameTitleChanged);
    connect(frame, &TChildFrame::sgnlVslTabBarRequest, this, &TWorkspace::slotVslTabBar);
    connect(frame, &TChildFrame::sgnlWndModifiedNotify, window, &QWidget::setWindowModified);

    if (m_tabBar) {
        const int index = m_tabBar->addTab(frame->getWndIcon(), frame->windowTitle());
        // The frame pointer travels as an integer in the tab; frameOfTab turns it back and checks
        // it against the table.
        m_tabBar->setTabData(index, QVariant::fromValue<quint64>(reinterpret_cast<quintptr>(frame)));
        // The frame keeps its tab index; slotChildFrameDeleted renumbers the frames when a tab
        // before theirs goes.
        frame->setIndex(index);
    }
    frame->setWndTitle(frame->windowTitle());
}

void TWorkspace::removeChildFrame(TChildFrame const* frame)
{
    if (frame) {
        TMdiWindow* window = m_children.value(frame);
        // A frame not in the table is ignored.
        if (!window)
            return;
        removeSubWindow(window);
        delete window;
        return;
    }
    // With no frame, every sub-window of the area is removed and deleted, newest first.
    const QList<QMdiSubWindow*> windows = subWindowList(QMdiArea::CreationOrder);
    for (int i = windows.size() - 1; i >= 0; --i) {
        removeSubWindow(windows.at(i));
        delete windows.at(i);
    }
}

void TWorkspace::closeChildFrame(TChildFrame* frame)
{
    if (frame) {
        if (TMdiWindow* window = m_children.value(frame))
            window->close();
        return;
    }
    // A copy: closing changes the table.
    const QList<TMdiWindow*> windows = m_children.values();
    for (TMdiWindow* window : windows)
        window->close();
}

TChildFrame* TWorkspace::getActiveChildFrame() const
{
    QMdiSubWindow* window = currentSubWindow();
    auto* frame = window ? qobject_cast<TChildFrame*>(window->widget()) : nullptr;
    // A frame on its way out has already left the table.
    return frame && m_children.contains(frame) ? frame : nullptr;
}

QList<TChildFrame*> TWorkspace::listOfChildFrameAll() const
{
    QList<TChildFrame*> frames;
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
        frames.append(const_cast<TChildFrame*>(it.key()));
    return frames;
}

void TWorkspace::showChildFrame(TChildFrame* frame, bool exclusive)
{
    TMdiWindow* window = m_children.value(frame);
    if (!window)
        return;
    // Other frames may veto their close and stay open behind the maximised one.
    if (exclusive) {
        const QList<TChildFrame*> frames = listOfChildFrameAll();
        for (TChildFrame* other : frames) {
            if (other != frame)
                closeChildFrame(other);
        }
        window->showMaximized();
        return;
    }
    if (m_children.size() == 1) {
        window->showMaximized();
        setActiveSubWindow(window);
        return;
    }
    // Drops the active bit so a state compares as one value: Maximized|Active becomes Maximized.
    const auto stateOf = [](QWidget const* w) { return w->windowState() & ~Qt::WindowActive; };
    QMdiSubWindow* current = currentSubWindow();
    // The target follows the current window's state. With no current window, the target itself
    // current, or a minimised window current, a minimised target opens maximised and any other is
    // just shown. A maximised current window maximises the target, and any other state shows it
    // normal.
    if (current == window || !current || stateOf(current) == Qt::WindowMinimized) {
        if (stateOf(window) == Qt::WindowMinimized)
            window->showMaximized();
        else
            window->show();
    } else if (stateOf(current) == Qt::WindowMaximized) {
        window->showMaximized();
    } else {
        window->showNormal();
    }
    setActiveSubWindow(window);
}

QList<TMdiWindow*> TWorkspace::windowsForTiling()
{
    if (m_children.isEmpty())
        return {};
    // Only the current sub-window is brought to normal state before the geometry is set.
    if (QMdiSubWindow* current = currentSubWindow())
        current->showNormal();
    QList<TMdiWindow*> windows;
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
        windows.append(it.value());
    return windows;
}

void TWorkspace::tileHorizontal()
{
    const QList<TMdiWindow*> windows = windowsForTiling();
    if (windows.isEmpty())
        return;
    // Integer division: 900 pixels over 3 windows gives columns 300 wide at 0, 300 and 600, and
    // any remainder stays empty.
    const int cw = width() / windows.size();
    for (int i = 0; i < windows.size(); ++i)
        windows.at(i)->setGeometry(i * cw, 0, cw, height());
}

void TWorkspace::tileVertical()
{
    const QList<TMdiWindow*> windows = windowsForTiling();
    if (windows.isEmpty())
        return;
    const int ch = height() / windows.size();
    for (int i = 0; i < windows.size(); ++i)
        windows.at(i)->setGeometry(0, i * ch, width(), ch);
}

void TWorkspace::tileBoxLayout()
{
    const QList<TMdiWindow*> windows = windowsForTiling();
    const int n = windows.size();
    if (n == 0)
        return;
    // r becomes the whole square root of n, and the grid is r by r, r by r+1, or r+1 by r+1. n = 5
    // gives 2 rows of 3, n = 7 gives 3 by 3 with two cells empty, and n = 9 gives 3 by 3.
    int r = static_cast<int>(std::sqrt(static_cast<double>(n)));
    // Guards against rounding of the square root either way.
    while (r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    int rows = r;
    int columns = r;
    if (r * r != n) {
        columns = r + 1;
        if (r * (r + 1) < n)
            rows = r + 1;
    }
    const int cw = width() / columns;
    const int ch = height() / rows;
    for (int i = 0; i < n; ++i)
        windows.at(i)->setGeometry((i % columns) * cw, (i / columns) * ch, cw, ch);
}

void TWorkspace::tileCascade()
{
    cascadeSubWindows();
}

void TWorkspace::slotChildFrameDeleted(TChildFrame* frame)
{
    // The frame leaves the table before its tab goes, so frameOfTab no longer finds it.
    m_children.remove(frame);
    if (!m_tabBar)
        return;
    const int index = frame->getIndex();
    if (index < 0 || index >= m_tabBar->count())
        return;
    m_tabBar->removeTab(index);
    // Tabs after the removed one shift down by one, so their frames get the new index.
    for (int i = index; i < m_tabBar->count(); ++i) {
        if (TChildFrame* moved = frameOfTab(i))
            moved->setIndex(i);
    }
}

void TWorkspace::slotChildFrameActivated(QMdiSubWindow*)
{
    QMdiSubWindow* window = currentSubWindow();
    if (!window)
        return;
    TChildFrame* frame = getActiveChildFrame();
    if (!frame)
        return;
    if (m_tabBar)
        m_tabBar->setCurrentIndex(frame->getIndex());
    frame->setActvTarget(true);
}

void TWorkspace::slotChildFrameTitleChanged(TChildFrame* frame)
{
    if (m_tabBar)
        m_tabBar->setTabText(frame->getIndex(), frame->shortTitle());
    // The title gets the modified placeholder so sgnlWndModifiedNotify can show the mark.
    if (TMdiWindow* window = m_children.value(frame))
        window->setWindowTitle(frame->windowTitle() + kModifiedMark);
}

void TWorkspace::slotVslChildFrame(int index)
{
    // Negative indices, which QTabBar gives for no tab, are ignored.
    if (index < 0)
        return;
    if (TChildFrame* frame = frameOfTab(index))
        showChildFrame(frame, false);
}

void TWorkspace::slotCloseChildFrame(int index)
{
    if (index < 0)
        return;
    if (TChildFrame* frame = frameOfTab(index))
        closeChildFrame(frame);
}

// Tab-bar visibility requests are accepted and ignored.
void TWorkspace::slotVslTabBar(bool, TChildFrame*) {}

TChildFrame* TWorkspace::frameOfTab(int index) const
{
    if (!m_tabBar || index < 0 || index >= m_tabBar->count())
        return nullptr;
    // A pointer that is not in the table, such as one for a frame already deleted, yields null.
    auto* frame = static_cast<TChildFrame*>(NS_UTLib::variant2pointer(m_tabBar->tabData(index)));
    // Only frames of this workspace are trusted.
    return m_children.contains(frame) ? frame : nullptr;
}

bool isWidgetExposed(QWidget const* widget)
{
    // A minimised window keeps its widgets visible and their regions.
    if (!widget || !widget->isVisible() || widget->window()->isMinimized())
        return false;
    // Starts from the region Qt reports as still paintable.
    QRegion shown = widget->visibleRegion();
    // Climbs to the first QMdiSubWindow ancestor and stops after it; a widget outside any
    // sub-window keeps its region unchanged.
    for (QWidget const* holder = widget; !shown.isEmpty() && holder && !holder->isWindow();
         holder = holder->parentWidget()) {
        auto const* sub = qobject_cast<QMdiSubWindow const*>(holder);
        QWidget const* area = sub ? sub->parentWidget() : nullptr;
        if (!area)
            continue;
        // Qt counts a sub-window as covering what lies below only where it
        // paints its ground itself, which not every sub-window does: the
        // geometry counts them all. Raising a sub-window moves it to the end
        // of its siblings.
        shown.translate(widget->mapTo(area, QPoint()));
        QObjectList const& siblings = area->children();
        // Siblings after the sub-window lie above it. A sub-window missing from the list gives a
        // start of 0, which the i > 0 test skips.
        for (int i = siblings.indexOf(const_cast<QMdiSubWindow*>(sub)) + 1; i > 0 && i < siblings.size(); ++i) {
            auto const* above = qobject_cast<QMdiSubWindow const*>(siblings.at(i));
            if (above && above->isVisible())
                shown -= above->geometry();
        }
        break;
    }
    // E.g. a widget fully covered by a visible sub-window stacked above its own reads as not
    // exposed.
    return !shown.isEmpty();
}

TSightWatch::TSightWatch(QWidget* widget, std::function<void()> seen)
    : QObject(widget)
    , m_widget(widget)
    , m_seen(std::move(seen))
{
    // The watch is owned by the widget and ends with it.
    widget->installEventFilter(this);
}

bool TSightWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Calls seen on each show of the widget, and on each state change of its window that leaves it
    // not minimised.
    if (watched == m_widget && event->type() == QEvent::Show) {
        // A widget is shown again in whatever window holds it now.
        if (m_widget->window() != m_window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = m_widget->window();
            // A widget that is its own window is already watched, so no second filter is
            // installed.
            if (m_window != m_widget)
                m_window->installEventFilter(this);
        }
        m_seen();
    } else if (watched == m_window && event->type() == QEvent::WindowStateChange && !m_window->isMinimized()) {
        m_seen();
    }
    // Events are never consumed.
    return false;
}

} // namespace NS_GvxClass
