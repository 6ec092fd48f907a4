/*
 * Keeps a visible flag and a width for each column of a tree view, writes them to XML and reads
 * them back, and offers a dialog where the user ticks which named items are visible.
 * TTreeWidgetVisibility holds one RColumnProperty per column and fixes the column count at
 * construction. Its save and load put one child element per column inside the given tag, named
 * xsi_ followed by the column index. The dialog lists each name in column 0 with a check box in
 * column 1, and callers read the boxes back by row.
 */
#include <gvxclass/visibility.h>

#include <gvxclass/itemviews.h>
#include <quillon/xmlio.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace NS_GvxClass {

namespace {
const int kMinWidth = 10;
const int kMaxWidth = 1000;
const int kOutOfRangeWidth = 80;
} // namespace

RColumnProperty::RColumnProperty()
    : visible(true)
    , width(100)
{
}

RColumnProperty::RColumnProperty(int width, bool visible)
    : visible(visible)
    , width(width)
{
}

void RColumnProperty::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("vsl"), visible ? 1 : 0);
    writer.setAttr(QStringLiteral("width"), width);
    writer.exit();
}

void RColumnProperty::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    // A missing element leaves both fields as they were.
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    // A missing attribute reads as 1, so a column is visible unless the file says otherwise; any
    // value above zero counts as visible.
    visible = loader.getAttr(QStringLiteral("vsl"), QStringLiteral("1")).toInt() > 0;
    // Loaded widths are held to 10..1000: a missing or non-numeric width becomes 10, and 5000
    // becomes 1000. setWidth stores its value without this bound.
    width = qBound(kMinWidth, loader.getAttr(QStringLiteral("width"), QStringLiteral("10")).toInt(), kMaxWidth);
    loader.exit();
}

TTreeWidgetVisibility::TTreeWidgetVisibility(int columnCount, int defaultWidth)
{
    // A count of zero or less leaves the table empty, so every query falls back to the
    // out-of-range answers.
    if (columnCount > 0)
        m_columns.fill(RColumnProperty(defaultWidth, true), columnCount);
}

bool TTreeWidgetVisibility::isVisible(int column) const
{
    // Columns outside the table report visible, and getWidth reports 80 for them.
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).visible : true;
}

int TTreeWidgetVisibility::getWidth(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).width : kOutOfRangeWidth;
}

void TTreeWidgetVisibility::setVisible(int column, bool visible)
{
    // Writes to columns outside the table are dropped, here and in setWidth.
    if (column >= 0 && column < m_columns.size())
        m_columns[column].visible = visible;
}

void TTreeWidgetVisibility::setWidth(int column, int width)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].width = width;
}

void TTreeWidgetVisibility::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    for (int i = 0; i < m_columns.size(); ++i)
        m_columns.at(i).save(writer, QStringLiteral("xsi_%1").arg(i));
    writer.exit();
}

bool TTreeWidgetVisibility::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return false;
    // Stored entries beyond the current column count are never read, and columns with no stored
    // entry keep their values.
    for (int i = 0; i < m_columns.size(); ++i)
        m_columns[i].load(loader, QStringLiteral("xsi_%1").arg(i));
    loader.exit();
    return true;
}

TVisibilityDialog::TVisibilityDialog(QWidget* parent)
    : TFlessDialog(parent)
    , m_tree(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 8);
    layout->addWidget(new TFlessTextheading(this));

    m_tree = new TTreeWidget(this);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("name"), tr("visible")});
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_tree);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TVisibilityDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TVisibilityDialog::reject);
    layout->addWidget(buttons);

    setWindowTitle(tr("item visibility adjust"));
}

void TVisibilityDialog::append(QString const& name, bool visible)
{
    auto* item = new QTreeWidgetItem(m_tree);
    item->setText(0, name);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(1, visible ? Qt::Checked : Qt::Unchecked);
}

void TVisibilityDialog::setReadOnly(int row)
{
    if (QTreeWidgetItem* item = m_tree->topLevelItem(row))
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled & ~Qt::ItemIsUserCheckable);
}

bool TVisibilityDialog::isVisible(int row) const
{
    QTreeWidgetItem const* item = m_tree->topLevelItem(row);
    // A row that does not exist reads as not visible.
    return item && item->checkState(1) == Qt::Checked;
}

void TVisibilityDialog::accept()
{
    TFlessDialog::accept();
}

} // namespace NS_GvxClass
