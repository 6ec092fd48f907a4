/*
 * Gives frameless dialogs their own placement and a drawn title bar. TFlessDialog centres itself
 * over its parent's window on first show and keeps inside the screen's available area.
 * TFlessTextheading is a child bar with a close button that rejects the enclosing dialog, a menu
 * button, and a gradient background with the window title centred in white.
 */
#include <gvxclass/flessdialog.h>

#include <gvxclass/wndmvctl.h>
#include <quillon/imgconvert.h>

#include <QApplication>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace NS_GvxClass {

namespace {
const QColor kHighlight(54, 111, 196);

QPixmap resourcePixmap(char const* name)
{
    return NS_UTLib::TImgConvert::buildPixmapFrmQRC(QLatin1String(name));
}
} // namespace

TFlessDialog::TFlessDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setSizeGripEnabled(true);
}

void TFlessDialog::setVisible(bool visible)
{
    // Qt would place the dialog as if a title bar sat above it (off centre
    // by that bar) and leave the final place to the window manager, which
    // may put a frameless window in a corner; a place of our own is kept.
    if (visible && !isVisible() && !testAttribute(Qt::WA_Moved) && parentWidget()) {
        // Polishing, activating the layout and, unless a size was set, adjustSize come first, so
        // that size() below is the size the dialog will show at.
        ensurePolished();
        if (layout())
            layout()->activate();
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        QRect const over = parentWidget()->window()->frameGeometry();
        QRect place(QPoint(), size());
        place.moveCenter(over.center());
        if (QScreen const* screen = parentWidget()->window()->screen()) {
            QRect const room = screen->availableGeometry();
            // Clamps into the available area: with room 0..1919 wide and a 400 wide dialog centred
            // to left 1700, min(1700, 1920-400) gives 1520, so the right edge stays on screen; a
            // dialog wider than the room is pinned to the left edge.
            place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() + 1 - place.width())));
            place.moveTop(std::max(room.top(), std::min(place.top(), room.bottom() + 1 - place.height())));
        }
        move(place.topLeft());
    }
    QDialog::setVisible(visible);
}

TFlessTextheading::TFlessTextheading(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);

    m_pBNClose->setPixmapActvNormal(resourcePixmap("exit"));
    m_pBNClose->setPixmapActvPress(resourcePixmap("exit_black"));
    m_pBNClose->setPixmapInavUnify(resourcePixmap("exit_dis"));
    m_pBNClose->setBackground(Qt::transparent);
    m_pBNClose->setHighlight(kHighlight);
    connect(m_pBNClose, &TPixmapPushButton::clicked, this, &TFlessTextheading::sgnlCloseRequest);

    m_pBNMenuContext->setBackground(Qt::transparent);
    m_pBNMenuContext->setHighlight(kHighlight);
    setMenuContext(nullptr);

    // window() is taken at construction, so the bar needs its dialog as ancestor when built; close
    // requests reach reject only when that window is a QDialog, and the title follows
    // windowTitleChanged.
    QWidget* dialogWindow = window();
    if (auto* dialog = qobject_cast<QDialog*>(dialogWindow))
        connect(this, &TFlessTextheading::sgnlCloseRequest, dialog, &QDialog::reject);
    connect(dialogWindow, &QWidget::windowTitleChanged, this, &TFlessTextheading::setTitle);
    TWndMvctl::ACTV_MOVING(dialogWindow, dialogWindow, {this});
}

void TFlessTextheading::setMenuContext(QMenu* menu)
{
    if (menu) {
        m_pBNMenuContext->setPixmapActvNormal(resourcePixmap("menu"));
        m_pBNMenuContext->setPixmapActvPress(resourcePixmap("menu_black"));
        m_pBNMenuContext->setPixmapInavUnify(resourcePixmap("menu_dis"));
        m_pBNMenuContext->setEnabled(true);
    } else {
        // Without a menu the button is disabled and shows the application icon at 32x32 as its
        // inactive pixmap.
        m_pBNMenuContext->setPixmapInavUnify(
            QApplication::windowIcon().pixmap(QSize(32, 32), QIcon::Normal, QIcon::Off));
        m_pBNMenuContext->setEnabled(false);
    }
    m_pBNMenuContext->setMenuContext(menu);
}

void TFlessTextheading::setTitle(QString const& title)
{
    m_title = title;
    update();
}

void TFlessTextheading::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area(0, 0, width(), height());
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0.0, QColor(43, 87, 154));
    gradient.setColorAt(0.7, QColor(54, 111, 196));
    gradient.setColorAt(1.0, QColor(141, 174, 223));
    painter.fillRect(area, gradient);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawText(area, Qt::AlignCenter, m_title);
}

} // namespace NS_GvxClass
