#pragma once

// Pickers for colours and fonts: a button that shows and picks a colour, one
// that shows and picks a font, one that picks both through the user input
// dialog, and a combo box over the fixed list of named colours. Cancelled
// dialogs change nothing and emit nothing. GUI thread only.

#include <QByteArray>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QHash>
#include <QItemDelegate>
#include <QPushButton>
#include <QStandardItemModel>
#include <QString>

namespace NS_GvxClass {

// A font and a colour. The byte form is a data stream of the colour followed
// by the font, nothing else.
struct RFontAndColor
{
    // The application font and black.
    RFontAndColor();
    RFontAndColor(QFont const& font, QColor const& color);
    RFontAndColor(RFontAndColor const& other) = default;
    RFontAndColor& operator=(RFontAndColor const& other) = default;

    QByteArray save() const;
    // Bytes the stream cannot read whole (too short, damaged) leave the
    // value as it was.
    void load(QByteArray const& bytes);

    QFont font;
    QColor color;
};

class TColorButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TColorButton(QWidget* parent = nullptr);

    // Stores and repaints; the swatch stays empty while the colour is invalid.
    void setColor(QColor const& color);
    QColor getColor() const { return m_color; }

signals:
    void sgnlColorNotify();

public slots:
    // The colour dialog over the main frame.
    void slotClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

class TFontButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TFontButton(QWidget* parent = nullptr);

    // The chosen font; hides QWidget::setFont (the button keeps its own).
    void setFont(QFont const& font);
    QFont getFont() const { return m_font; }

signals:
    void sgnlFontNotify();

public slots:
    // The font dialog over the main frame.
    void slotClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
};

class TFontAndColorButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TFontAndColorButton(QWidget* parent = nullptr);

    void setFontAndColor(RFontAndColor const& value);
    RFontAndColor const& getFontAndColor() const { return m_value; }

signals:
    void sgnlDoselNotify(NS_GvxClass::RFontAndColor const& value);

public slots:
    // The user input dialog with a font row and a colour row.
    void slotClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RFontAndColor m_value;
};

namespace N_ColorCombox {

// Paints a popup row as a bar of its colour, nothing else.
class TIDEdit : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TIDEdit(QObject* parent = nullptr);
    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
};

// Rows that can be selected, never edited, checked or dragged.
class TListModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit TListModel(QObject* parent = nullptr);
    Qt::ItemFlags flags(QModelIndex const& index) const override;
};

} // namespace N_ColorCombox

// A colour swatch that pops up the list of named colours.
class TColorCombox : public QComboBox
{
    Q_OBJECT

public:
    explicit TColorCombox(QWidget* parent = nullptr);

    QColor getColor() const { return m_color; }
    // Shows the colour; the row marked in the popup stays.
    void setColor(QColor const& color);

    // Colour name ("#rrggbb") to its position in the list; built once.
    static QHash<QString, int> const& hashOfColor();

signals:
    void sgnlColorNotify();

public slots:
    void slotColor(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// A fresh colour index (see TColorCombox::hashOfColor).
QHash<QString, int> _init_hash_color();

} // namespace NS_GvxClass

Q_DECLARE_METATYPE(NS_GvxClass::RFontAndColor)
