#pragma once

// Which columns of a view are shown and how wide they are, kept from one run
// of a program to the next. TTreeWidgetVisibility holds a fixed number of
// columns and stores them in the suite's XML documents: under the owner's
// element one "xsi_<column>" per column with "vsl" (1 or 0) and "width".
// Loading clamps widths to 10..1000, ignores columns beyond the record's
// count and leaves columns without an element as they were; a missing
// element changes nothing. TVisibilityDialog lets the user tick the columns
// to show; its owner fills it from a record and reads the ticks back.

#include <gvxclass/flessdialog.h>

#include <QString>
#include <QVector>

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_GvxClass {

class TTreeWidget;

class RColumnProperty
{
public:
    // Visible, 100 pixels wide.
    RColumnProperty();
    RColumnProperty(int width, bool visible);

    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    // Nothing changes when the element is missing.
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);

    bool visible;
    int width;
};

class TTreeWidgetVisibility
{
public:
    // A count of 0 or less gives no columns; every column starts visible.
    TTreeWidgetVisibility(int columnCount, int defaultWidth);

    int columnCount() const { return m_columns.size(); }
    // Columns out of range read as visible and 80 wide; setters ignore them.
    bool isVisible(int column) const;
    int getWidth(int column) const;
    void setVisible(int column, bool visible);
    // Stored as given, without clamping.
    void setWidth(int column, int width);

    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    // False, with nothing changed, when the element is missing.
    bool load(NS_UTLib::TXmlLoader& loader, QString const& tag);

private:
    QVector<RColumnProperty> m_columns;
};

// Tree views use the same record.
using TTreeViewVisibility = TTreeWidgetVisibility;

class TVisibilityDialog : public TFlessDialog
{
    Q_OBJECT

public:
    explicit TVisibilityDialog(QWidget* parent = nullptr);

    // A row at the end: the name, and a tick that says whether it is shown.
    void append(QString const& name, bool visible);
    // The row's tick can no longer be changed.
    void setReadOnly(int row);
    bool isVisible(int row) const;

public slots:
    void accept() override;

private:
    TTreeWidget* m_tree;
};

} // namespace NS_GvxClass
