#pragma once

// Small self-drawn buttons: a button drawn from state pictures, its variant
// that pops up a menu, a two-state variant, a text button with one
// emphasised heading over plain lines, and a push button that carries an
// owner's context pointer. Every pixel but the shade frame is drawn here,
// never by the platform style.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

class QMenu;

namespace NS_GvxClass {

// A QPushButton that keeps an untyped, borrowed context pointer for its owner.
class TPushButton : public QPushButton
{
    Q_OBJECT

public:
    TPushButton(void* context, QIcon const& icon, QString const& text, QWidget* parent = nullptr);
    TPushButton(void* context, QString const& text, QWidget* parent = nullptr);

    void* getContext() const { return m_context; }

private:
    void* m_context;
};

namespace N_PixmapButton {
// The pictures and colours both pixmap buttons are drawn from.
struct RFace
{
    QPixmap actvNormal;
    QPixmap actvPress;
    QPixmap inavUnify;
    QColor background;
    QColor highlight;
};
} // namespace N_PixmapButton

class TPixmapPushButton : public QWidget
{
    Q_OBJECT

public:
    explicit TPixmapPushButton(QWidget* parent = nullptr);

    // The setters store only; the new look shows at the next repaint.
    void setPixmapActvNormal(QPixmap const& pixmap);
    void setPixmapActvPress(QPixmap const& pixmap);
    void setPixmapInavUnify(QPixmap const& pixmap);
    void setBackground(QColor const& color);
    void setHighlight(QColor const& color);
    void setActv(bool active);
    bool isActv() const { return m_bActv; }
    bool isPressed() const { return m_bPressed; }

    // The stored hint when it has a non-zero width and height, else the size
    // of the active normal picture.
    QSize sizeHint() const override;

    // The overlay drawn across an inactive button that has no picture of its own.
    static QPixmap inavMsk();

signals:
    void clicked();

protected:
    // Called on an accepted left press.
    virtual void notifyPressed(QMouseEvent* event);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    N_PixmapButton::RFace m_face;
    bool m_bPressed = false;
    bool m_bActv = true;
    bool m_bHover = false;
    bool m_bCancelled = false;
    QSize m_szHint{-1, -1};
};

// A pixmap button that pops up a borrowed menu when pressed and reports a
// click when the menu closes.
class TPixmapMenuButton : public TPixmapPushButton
{
    Q_OBJECT

public:
    explicit TPixmapMenuButton(QWidget* parent = nullptr);

    void setMenuContext(QMenu* menu);
    QMenu* getMenuContext() const { return m_menu; }

protected:
    void notifyPressed(QMouseEvent* event) override;

private:
    QMenu* m_menu = nullptr;
};

class TPixmapToggleButton : public QWidget
{
    Q_OBJECT

public:
    explicit TPixmapToggleButton(QWidget* parent = nullptr);

    void setPixmapActvNormal(QPixmap const& pixmap);
    void setPixmapActvPress(QPixmap const& pixmap);
    void setPixmapInavUnify(QPixmap const& pixmap);
    void setBackground(QColor const& color);
    void setHighlight(QColor const& color);
    void setActv(bool active);
    bool isActv() const { return m_bActv; }
    // Emits toggled only when the state changes.
    void setToggled(bool toggled);
    bool isToggled() const { return m_bToggled; }

    QSize sizeHint() const override;

signals:
    void toggled(bool toggled);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    N_PixmapButton::RFace m_face;
    bool m_bToggled = false;
    bool m_bActv = true;
    bool m_bHover = false;
    QSize m_szHint{-1, -1};
};

// A text button: one bold heading line over a list of plain lines.
class TEphsPushButton : public QWidget
{
    Q_OBJECT

public:
    explicit TEphsPushButton(QWidget* parent = nullptr);

    void setEphsTextual(QString const& text);
    QString getEphsTextual() const { return m_ephsText; }
    void setBackColorOnEntry(QColor const& color);
    void setActv(bool active);
    // The button's own font; hides QWidget::setFont.
    void setFont(QFont const& font);
    QFont getFont() const { return m_font; }
    void setFontColor(QColor const& color);
    void clearNormalTextual();
    void appendNormalTextual(QString const& text);
    // index must lie in 0 .. count - 1.
    QString getNormalTexttualAt(int index) const;
    int getNormalTextualCount() const { return m_normalTexts.size(); }

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QString m_ephsText;
    QStringList m_normalTexts;
    QColor m_clrEntryBackground;
    QColor m_clrFont;
    bool m_bPressed = false;
    bool m_bActv = true;
};

} // namespace NS_GvxClass
