/*
 * Widgets for choosing fonts and colours, plus a font-and-colour value that can be turned into
 * bytes and read back. Each button opens a dialog when clicked, keeps the choice, emits a notify
 * signal and repaints with a preview. The colour combo box lists the library's colour table as
 * swatches painted by a custom delegate, and paints only the chosen colour over its whole face.
 */
#include <gvxclass/colorwidgets.h>

#include <gvxclass/userdialog.h>

#include "mainframewidget_p.h"

#include <quillon/color.h>

#include <QApplication>
#include <QColorDialog>
#include <QDataStream>
#include <QFontDialog>
#include <QListView>
#include <QPaintEvent>
#include <QPainter>

namespace NS_GvxClass {

// ---- value ----

RFontAndColor::RFontAndColor()
    : font(QApplication::font())
    , color(NS_UTLib::TColor::s_black)
{
}

RFontAndColor::RFontAndColor(QFont const& f, QColor const& c)
    : font(f)
    , color(c)
{
}

QByteArray RFontAndColor::save() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Colour is written before font; load must read them in this order.
    stream << color << font;
    return bytes;
}

void RFontAndColor::load(QByteArray const& bytes)
{
    QDataStream stream(bytes);
    QColor readColor;
    QFont readFont;
    stream >> readColor >> readFont;
    // If the stream fails, the current values are left unchanged.
    if (stream.status() != QDataStream::Ok)
        return;
    color = readColor;
    font = readFont;
}

// ---- colour button ----

TColorButton::TColorButton(QWidget* parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &TColorButton::slotClicked);
}

void TColorButton::setColor(QColor const& color)
{
    m_color = color;
    update();
}

void TColorButton::slotClicked()
{
    const QColor chosen = QColorDialog::getColor(m_color, mainFrameWidget(), QString());
    // Cancelling the dialog returns an invalid colour, so nothing changes and no signal is sent.
    if (!chosen.isValid())
        return;
    m_color = chosen;
    emit sgnlColorNotify();
    update();
}

void TColorButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!m_color.isValid())
        return;
    QPainter painter(this);
    // The swatch is inset 5 pixels at the top left and 8 at the bottom right. An 80x24 button, for
    // example, fills from (5,5) to (72,16).
    painter.fillRect(QRect(QPoint(5, 5), QPoint(width() - 8, height() - 8)), m_color);
}

// ---- font button ----

TFontButton::TFontButton(QWidget* parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &TFontButton::slotClicked);
}

void TFontButton::setFont(QFont const& font)
{
    m_font = font;
    update();
}

void TFontButton::slotClicked()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, m_font, mainFrameWidget(), QString());
    if (!ok)
        return;
    m_font = chosen;
    emit sgnlFontNotify();
    update();
}

void TFontButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QFont sample = m_font;
    const QFont appFont = QApplication::font();
    // The sample keeps the chosen font but uses the application's point size so the text fits the
    // button. A pixel-sized application font reports a point size of -1 or less, and then the
    // chosen size is kept.
    if (appFont.pointSizeF() > 0)
        sample.setPointSizeF(appFont.pointSizeF());
    QPainter painter(this);
    painter.setFont(sample);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1[%2]").arg(tr("Font"), QStringLiteral("Font")));
}

// ---- font and colour button ----

TFontAndColorButton::TFontAndColorButton(QWidget* parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &TFontAndColorButton::slotClicked);
}

void TFontAndColorButton::slotClicked()
{
    TUserDialog dialog(this, tr("Font And Color setup"));
    TUserDialog::RFontData font(m_value.font);
    TUserDialog::RColorData color(m_value.color);
    dialog.insert(&font, tr("text font"));
    dialog.insert(&color, tr("text color"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QVariant chosenFont = dialog.getInput(0, TUserDialog::INP_FONT);
    // Input that cannot be converted gives a default font; for the colour below, it gives an
    // invalid QColor.
    m_value.font = chosenFont.canConvert<QFont>() ? chosenFont.value<QFont>() : QFont();
    const QVariant chosenColor = dialog.getInput(0, TUserDialog::INP_COLOR);
    m_value.color = chosenColor.canConvert<QColor>() ? chosenColor.value<QColor>() : QColor();
    update();
    emit sgnlDoselNotify(m_value);
}

void TFontAndColorButton::setFontAndColor(RFontAndColor const& value)
{
    m_value = value;
    update();
}

void TFontAndColorButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setPen(m_value.color);
    painter.drawText(rect(), Qt::AlignCenter,
                     QStringLiteral("%1 [%2 pt]").arg(m_value.font.family()).arg(m_value.font.pointSize()));
}

// ---- colour combo box ----

namespace N_ColorCombox {

TIDEdit::TIDEdit(QObject* parent)
    : QItemDelegate(parent)
{
}

void TIDEdit::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    // Each item's colour is in its background role, stored either as a colour or as a brush.
    // Anything else paints with an invalid colour.
    const QVariant data = index.data(Qt::BackgroundRole);
    QColor color;
    if (data.canConvert<QColor>())
        color = data.value<QColor>();
    else if (data.canConvert<QBrush>())
        color = data.value<QBrush>().color();
    painter->fillRect(option.rect, QBrush(color, Qt::SolidPattern));
}

TListModel::TListModel(QObject* parent)
    : QStandardItemModel(parent)
{
}

Qt::ItemFlags TListModel::flags(QModelIndex const&) const
{
    // Items can be selected but not edited, whatever the index.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

} // namespace N_ColorCombox

// Maps each colour's name to its index in the table. Colours with the same name keep the last
// index, because insert overwrites.
QHash<QString, int> _init_hash_color()
{
    QHash<QString, int> hash;
    const QList<QColor>& colors = NS_UTLib::TColor::sc_listOfColor;
    for (int i = 0; i < colors.size(); ++i)
        hash.insert(colors.at(i).name(), i);
    return hash;
}

QHash<QString, int> const& TColorCombox::hashOfColor()
{
    // Built once, on the first call.
    static const QHash<QString, int> hash = _init_hash_color();
    return hash;
}

TColorCombox::TColorCombox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    setModel(new N_ColorCombox::TListModel(this));
    setItemDelegate(new N_ColorCombox::TIDEdit(this));
    view()->setSelectionMode(QAbstractItemView::NoSelection);
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setSpacing(2);
    for (QColor const& color : NS_UTLib::TColor::sc_listOfColor) {
        addItem(QIcon(), QString());
        // Items have no text or icon; the delegate paints them from the background role.
        setItemData(count() - 1, color, Qt::BackgroundRole);
    }
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &TColorCombox::slotColor);
    // value(0) gives a default, invalid colour if the table is empty.
    m_color = NS_UTLib::TColor::sc_listOfColor.value(0);
    setCurrentIndex(0);
}

void TColorCombox::setColor(QColor const& color)
{
    m_color = color;
    update();
}

void TColorCombox::slotColor(int index)
{
    const QList<QColor>& colors = NS_UTLib::TColor::sc_listOfColor;
    // An activation outside the table is ignored.
    if (index < 0 || index >= colors.size())
        return;
    m_color = colors.at(index);
    emit sgnlColorNotify();
    update();
}

void TColorCombox::paintEvent(QPaintEvent* /*event: the painter keeps to its region*/)
{
    // The swatch's margins are the control's: a paint of a part (where
    // another window uncovered it) fills that part of the swatch whole.
    QPainter painter(this);
    // The swatch keeps 5 pixels on the top and left and 7 on the bottom and right.
    painter.fillRect(rect().adjusted(5, 5, -7, -7), m_color);
}

} // namespace NS_GvxClass
