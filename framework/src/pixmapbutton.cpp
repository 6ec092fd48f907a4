/*
 * Hand-painted buttons: a pixmap push button, a menu button built on it, a pixmap toggle button,
 * and a text button that shows one bold line above plain lines. The pixmap buttons share an RFace
 * of pictures and colours and paint one of three looks: inactive or disabled, released, or pressed
 * and toggled. The push buttons emit clicked on a left release that follows their own left press,
 * while the toggle button flips and emits toggled on each left press. A mask pixmap, loaded once
 * and shared, crosses the normal picture of inactive buttons that have no inactive picture.
 */
#include <gvxclass/pixmapbutton.h>

#include "resources_p.h"

#include <quillon/color.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>

namespace NS_GvxClass {

namespace {

// Created on first use by inavMsk and deleted by a post routine when the application ends.
QPixmap* s_inavMask = nullptr;

void releaseInavMask()
{
    delete s_inavMask;
    s_inavMask = nullptr;
}

N_PixmapButton::RFace defaultFace()
{
    // A new face has no pictures, a gray background and a transparent highlight, so hovering shows
    // no change until setHighlight is called.
    return {QPixmap(), QPixmap(), QPixmap(), NS_UTLib::TColor::s_gray, QColor(Qt::transparent)};
}

void drawScaled(QPainter& painter, QRectF const& target, QPixmap const& pixmap)
{
    // The whole pixmap is stretched into the target, and its aspect ratio is not kept.
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

void shade(QPainter& painter, QRect const& rect, QColor const& background, bool sunken, int lineWidth)
{
    const QBrush fill(background);
    // The palette is derived from the background alone. lineWidth sets the frame thickness, and
    // the fill paints the inside with the background.
    qDrawShadeRect(&painter, rect, QPalette(background), sunken, lineWidth, 0, &fill);
}

// Inactive or disabled: a flat face with a light frame and the inactive
// picture, or the normal picture crossed by the mask band.
void paintInactive(QPainter& painter, QWidget const& widget, N_PixmapButton::RFace const& face)
{
    const int w = widget.width();
    const int h = widget.height();
    painter.fillRect(widget.rect(), face.background);
    QPen pen(QBrush(face.background.lighter(150)), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawRect(widget.rect());
    if (face.inavUnify.isNull()) {
        drawScaled(painter, QRectF(2, 2, w - 4, h - 4), face.actvNormal);
        // The mask band covers the middle third: with h at 30, t is 10, so the band starts at y
        // 10, is 10 pixels high and is inset 4 pixels on each side.
        const int t = h / 3;
        drawScaled(painter, QRectF(4, t, w - 8, h - 2 * t), TPixmapPushButton::inavMsk());
    } else {
        drawScaled(painter, QRectF(2, 2, w - 4, h - 4), face.inavUnify);
    }
}

void paintReleased(QPainter& painter, QWidget const& widget, N_PixmapButton::RFace const& face, bool hover)
{
    // The hover highlight goes over the raised frame but under the picture, which is inset 2
    // pixels.
    shade(painter, widget.rect(), face.background, false, 1);
    if (hover)
        painter.fillRect(widget.rect(), face.highlight);
    drawScaled(painter, QRectF(2, 2, widget.width() - 4, widget.height() - 4), face.actvNormal);
}

QSize hintOrPixmapSize(QSize const& hint, QPixmap const& pixmap)
{
    // A hint with a zero width or height gives way to the normal picture's size. A 0 by 24 hint
    // with a 32 by 32 picture gives 32 by 32.
    return hint.width() != 0 && hint.height() != 0 ? hint : pixmap.size();
}

} // namespace

// A plain push button that carries an untyped context pointer, given at construction.
TPushButton::TPushButton(void* context, QIcon const& icon, QString const& text, QWidget* parent)
    : QPushButton(icon, text, parent)
    , m_context(context)
{
}

TPushButton::TPushButton(void* context, QString const& text, QWidget* parent)
    : QPushButton(text, parent)
    , m_context(context)
{
}

TPixmapPushButton::TPixmapPushButton(QWidget* parent)
    : QWidget(parent)
    , m_face(defaultFace())
{
}

// The face setters do not repaint, so a new picture or colour appears at the next paint.
void TPixmapPushButton::setPixmapActvNormal(QPixmap const& pixmap)
{
    m_face.actvNormal = pixmap;
}
void TPixmapPushButton::setPixmapActvPress(QPixmap const& pixmap)
{
    m_face.actvPress = pixmap;
}
void TPixmapPushButton::setPixmapInavUnify(QPixmap const& pixmap)
{
    m_face.inavUnify = pixmap;
}
void TPixmapPushButton::setBackground(QColor const& color)
{
    m_face.background = color;
}
void TPixmapPushButton::setHighlight(QColor const& color)
{
    m_face.highlight = color;
}

void TPixmapPushButton::setActv(bool active)
{
    // An inactive button paints the inactive look and ignores presses, even while it stays
    // enabled.
    m_bActv = active;
    update();
}

QSize TPixmapPushButton::sizeHint() const
{
    return hintOrPixmapSize(m_szHint, m_face.actvNormal);
}

QPixmap TPixmapPushButton::inavMsk()
{
    if (!s_inavMask) {
        // initFrameworkResources runs before the pixmap is read from its resource path.
        initFrameworkResources();
        s_inavMask = new QPixmap(QStringLiteral(":user/res/png/inav.png"));
        // Pixmaps must go before the application object does.
        qAddPostRoutine(releaseInavMask);
    }
    return *s_inavMask;
}

void TPixmapPushButton::notifyPressed(QMouseEvent*) {}

void TPixmapPushButton::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on an active, enabled button starts a click. It also clears any cancel
    // left over from an earlier press before notifyPressed runs.
    if (m_bActv && isEnabled() && event->button() == Qt::LeftButton) {
        event->accept();
        m_bCancelled = false;
        m_bPressed = true;
        // notifyPressed is an empty hook here; the menu button opens its menu from it.
        notifyPressed(event);
        update();
    } else if (event->button() == Qt::RightButton) {
        // A right press while the left button is held cancels the click.
        m_bCancelled = true;
    }
}

void TPixmapPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a recorded left press is ignored, so a press that started elsewhere never
    // causes a click.
    if (!m_bPressed || event->button() != Qt::LeftButton)
        return;
    m_bPressed = false;
    // The pressed state ends even when the click is dropped, whether because the button turned
    // inactive or disabled or because a right press cancelled it.
    if (m_bActv && isEnabled() && !m_bCancelled)
        emit clicked();
    update();
}

void TPixmapPushButton::enterEvent(QEvent*)
{
    m_bHover = true;
    update();
}

void TPixmapPushButton::leaveEvent(QEvent*)
{
    m_bHover = false;
    update();
}

void TPixmapPushButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The inactive look takes precedence over the pressed look. Pressed draws a sunken frame and
    // the press picture, or the normal picture when none is set, inset 3 pixels instead of 2.
    if (!m_bActv || !isEnabled()) {
        paintInactive(painter, *this, m_face);
    } else if (!m_bPressed) {
        paintReleased(painter, *this, m_face, m_bHover);
    } else {
        shade(painter, rect(), m_face.background, true, 1);
        drawScaled(painter, QRectF(3, 3, width() - 6, height() - 6),
                   m_face.actvPress.isNull() ? m_face.actvNormal : m_face.actvPress);
    }
}

TPixmapMenuButton::TPixmapMenuButton(QWidget* parent)
    : TPixmapPushButton(parent)
{
}

void TPixmapMenuButton::setMenuContext(QMenu* menu)
{
    m_menu = menu;
}

void TPixmapMenuButton::notifyPressed(QMouseEvent* event)
{
    // Without a menu, the press stays a plain push-button press.
    if (!m_menu)
        return;
    // The menu drops down from the button's lower left corner.
    m_menu->exec(mapToGlobal(QPoint(0, height() - 1)));
    // The menu swallowed the release: finish the press as if it came.
    mouseReleaseEvent(event);
}

TPixmapToggleButton::TPixmapToggleButton(QWidget* parent)
    : QWidget(parent)
    , m_face(defaultFace())
{
}

void TPixmapToggleButton::setPixmapActvNormal(QPixmap const& pixmap)
{
    m_face.actvNormal = pixmap;
}
void TPixmapToggleButton::setPixmapActvPress(QPixmap const& pixmap)
{
    m_face.actvPress = pixmap;
}
void TPixmapToggleButton::setPixmapInavUnify(QPixmap const& pixmap)
{
    m_face.inavUnify = pixmap;
}
void TPixmapToggleButton::setBackground(QColor const& color)
{
    m_face.background = color;
}
void TPixmapToggleButton::setHighlight(QColor const& color)
{
    m_face.highlight = color;
}

void TPixmapToggleButton::setActv(bool active)
{
    m_bActv = active;
    update();
}

void TPixmapToggleButton::setToggled(bool toggled)
{
    // toggled is emitted only on a real change, but the button repaints on every call.
    const bool changed = toggled != m_bToggled;
    m_bToggled = toggled;
    update();
    if (changed)
        emit this->toggled(toggled);
}

QSize TPixmapToggleButton::sizeHint() const
{
    return hintOrPixmapSize(m_szHint, m_face.actvNormal);
}

void TPixmapToggleButton::mousePressEvent(QMouseEvent* event)
{
    if (!m_bActv || !isEnabled() || event->button() != Qt::LeftButton)
        return;
    event->accept();
    // A left press flips the state at once. There is no release step and no right-press cancel,
    // and toggled is emitted on each press.
    m_bToggled = !m_bToggled;
    update();
    emit toggled(m_bToggled);
}

void TPixmapToggleButton::enterEvent(QEvent*)
{
    m_bHover = true;
    update();
}

void TPixmapToggleButton::leaveEvent(QEvent*)
{
    m_bHover = false;
    update();
}

void TPixmapToggleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_bActv || !isEnabled()) {
        paintInactive(painter, *this, m_face);
    } else if (!m_bToggled) {
        paintReleased(painter, *this, m_face, m_bHover);
    } else {
        // The toggled look uses a 3 pixel sunken frame. The hover highlight appears on it only
        // when a press picture is set.
        shade(painter, rect(), m_face.background, true, 3);
        const QRectF inner(3, 3, width() - 6, height() - 6);
        if (m_face.actvPress.isNull()) {
            drawScaled(painter, inner, m_face.actvNormal);
        } else {
            if (m_bHover)
                painter.fillRect(rect(), m_face.highlight);
            drawScaled(painter, inner, m_face.actvPress);
        }
    }
}

TEphsPushButton::TEphsPushButton(QWidget* parent)
    : QWidget(parent)
    , m_font(QApplication::font())
    , m_ephsText(QStringLiteral("--XXX---"))
    , m_clrEntryBackground(Qt::transparent)
    , m_clrFont(Qt::black)
{
}

void TEphsPushButton::setEphsTextual(QString const& text)
{
    m_ephsText = text;
    update();
}

void TEphsPushButton::setBackColorOnEntry(QColor const& color)
{
    m_clrEntryBackground = color;
}

void TEphsPushButton::setActv(bool active)
{
    m_bActv = active;
    update();
}

void TEphsPushButton::setFont(QFont const& font)
{
    m_font = font;
    update();
}

void TEphsPushButton::setFontColor(QColor const& color)
{
    m_clrFont = color;
    update();
}

void TEphsPushButton::clearNormalTextual()
{
    m_normalTexts.clear();
    update();
}

void TEphsPushButton::appendNormalTextual(QString const& text)
{
    m_normalTexts.append(text);
    update();
}

QString TEphsPushButton::getNormalTexttualAt(int index) const
{
    // index must lie between 0 and the count of plain lines minus one.
    return m_normalTexts.at(index);
}

QSize TEphsPushButton::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    const int h = metrics.height();
    int width = metrics.horizontalAdvance(m_ephsText);
    for (QString const& line : m_normalTexts)
        width = std::max(width, metrics.horizontalAdvance(line));
    // One line height of margin above, the bold line plus a gap (2h), 1.2h per plain line, and one
    // h below. With h at 15 and two lines this gives 15 + 30 + 36 + 15 = 96.
    const int height = static_cast<int>(h + 2.0 * h + m_normalTexts.size() * (1.2 * h) + h);
    return QSize(width, height);
}

void TEphsPushButton::mousePressEvent(QMouseEvent* event)
{
    if (!m_bActv || !isEnabled() || event->button() != Qt::LeftButton)
        return;
    event->accept();
    m_bPressed = true;
    update();
}

void TEphsPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bPressed || event->button() != Qt::LeftButton)
        return;
    m_bPressed = false;
    // Unlike the pixmap push button, a right press does not cancel here. The click is dropped only
    // if the button turned inactive or disabled in the meantime.
    if (m_bActv && isEnabled())
        emit clicked();
    update();
}

void TEphsPushButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int h = QFontMetrics(m_font).height();
    const int w = width();
    painter.setPen(m_clrFont);
    QFont bold(m_font);
    bold.setWeight(75);
    painter.setFont(bold);
    painter.drawText(QRect(h, h, w, h), Qt::AlignLeft | Qt::AlignVCenter, m_ephsText);
    painter.setFont(m_font);
    // Plain lines start at 3h, below the bold line drawn at h, and move down by 1.2h each,
    // truncated. With h at 15 they sit at 45, 63 and 81.
    int y = 3 * h;
    for (QString const& line : m_normalTexts) {
        painter.drawText(QRect(h, y, w, h), Qt::AlignLeft | Qt::AlignVCenter, line);
        y = static_cast<int>(y + 1.2 * h);
    }
}

} // namespace NS_GvxClass
