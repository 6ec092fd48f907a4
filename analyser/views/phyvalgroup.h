#pragma once

// Grouping of the physical-value tree: a chain of levels, each splitting the
// message rows into slots by one property of their last frame (channel,
// direction, identifier type), under headings made when the first row of a
// slot arrives. The chain's root is always a TGroup_none (one slot, no
// heading); the first grouping switched on forms the outer headings, the next
// the headings inside them. The chain belongs to the view's options record
// and outlives the view; a level never owns a heading that is in the tree
// (the tree deletes it on clear, after which forgetGroupItems() is called).
//
// A frame whose property has no slot of a level (a channel beyond the
// fourth) is placed where an ungrouped row of the level above would be; the
// view hands no such frame.

#include <QList>
#include <QPixmap>
#include <QString>
#include <QVector>

class QTreeWidget;
class QTreeWidgetItem;

namespace NS_Pandrel {
class TAppcanRawpack;
}
namespace NS_UTLib {
class TXmlWriter;
}

namespace NS_Brastel {
namespace N_PhyvalDetail {

class TGroup;
class TTWitemGroup;

// Keeps the unfolding of the message rows over a move: a row taken out of
// the tree and put back would come back folded. Notes the unfolded rows of
// the tree (none when it is null) and unfolds them again when it goes.
class TKeepUnfolding
{
public:
    explicit TKeepUnfolding(QTreeWidget* tree);
    ~TKeepUnfolding();
    TKeepUnfolding(TKeepUnfolding const&) = delete;
    TKeepUnfolding& operator=(TKeepUnfolding const&) = delete;

private:
    QList<QTreeWidgetItem*> m_unfolded;
};

// Makes a fresh level of one kind.
typedef TGroup* (*TGroupFactory)();

class TGroup
{
public:
    virtual ~TGroup();

    virtual QString getName() const = 0;
    virtual bool hasChannelLevel() const;
    virtual bool hasDrctLevel() const;
    virtual bool hasIdtypeLevel() const;
    virtual bool isNone() const;
    // Every heading pointer of this level and below becomes null.
    virtual void forgetGroupItems();
    // The rows under a heading, taken out of the tree in order.
    virtual QList<QTreeWidgetItem*> takeItems(QTreeWidgetItem* heading, QTreeWidget* tree);
    // The rows under the lowest headings of this level's chain, in slot order.
    virtual QList<QTreeWidgetItem*> takeAllItems(QTreeWidget* tree);
    // The slot of a frame, or -1 when the level has none for it.
    virtual int groupKeyOf(NS_Pandrel::TAppcanRawpack const& frame) const = 0;
    virtual QString getTitle(int slot) const = 0;
    // Appends the item where the level's rows of the frame's slot go.
    virtual void attachItem(NS_Pandrel::TAppcanRawpack const& frame, QTreeWidgetItem* item, QTreeWidget* tree);
    virtual QPixmap getPixmap() const = 0;

    // Places a row (the frame is its last one) through this level and the
    // levels below, making the headings it needs.
    void placeItem(NS_Pandrel::TAppcanRawpack const& frame, QTreeWidgetItem* item, QTreeWidget* tree);
    // Adds a level of the factory's kind below the lowest one; with a tree,
    // the rows are placed again under the new headings.
    void appendLevel(TGroupFactory factory, QTreeWidget* tree);
    // Deletes every level below this one and every heading of the chain.
    void clearLevels();
    // Orders the rows under each lowest heading (ascending when true).
    void sort(bool ascending, QTreeWidget* tree);
    // Orders the rows under one heading (the top level when null) on their
    // sort key; rows of equal keys keep their order.
    void sortSlot(bool ascending, QTreeWidgetItem* heading, QTreeWidget* tree);
    // Writes the kinds below the root as numbered entries with "name".
    void saveNames(int& counter, NS_UTLib::TXmlWriter& writer) const;

    // The factory of a kind's name ("none", "channel", "drct", "idtype"),
    // null for any other name.
    static TGroupFactory factoryOfName(QString const& name);

    int slotCount() const { return m_slots.size(); }
    TTWitemGroup* heading(int slot) const { return m_slots.at(slot).heading; }
    TGroup* child(int slot) const { return m_slots.at(slot).child; }

protected:
    explicit TGroup(int count);

private:
    struct RSlot
    {
        TTWitemGroup* heading = nullptr;
        TGroup* child = nullptr;
    };
    QVector<RSlot> m_slots;
};

class TGroup_none : public TGroup
{
public:
    static TGroup* create();

    QString getName() const override;
    bool isNone() const override { return true; }
    QList<QTreeWidgetItem*> takeItems(QTreeWidgetItem* heading, QTreeWidget* tree) override;
    QList<QTreeWidgetItem*> takeAllItems(QTreeWidget* tree) override;
    int groupKeyOf(NS_Pandrel::TAppcanRawpack const& frame) const override;
    QString getTitle(int slot) const override;
    void attachItem(NS_Pandrel::TAppcanRawpack const& frame, QTreeWidgetItem* item, QTreeWidget* tree) override;
    QPixmap getPixmap() const override;

private:
    TGroup_none();
};

class TGroup_channel : public TGroup
{
public:
    // The most CAN channels an adapter has.
    static constexpr int ChannelSlots = 4;

    static TGroup* create();

    QString getName() const override;
    bool hasChannelLevel() const override { return true; }
    int groupKeyOf(NS_Pandrel::TAppcanRawpack const& frame) const override;
    QString getTitle(int slot) const override;
    QPixmap getPixmap() const override;

private:
    TGroup_channel();
};

class TGroup_drct : public TGroup
{
public:
    static TGroup* create();

    QString getName() const override;
    bool hasDrctLevel() const override { return true; }
    int groupKeyOf(NS_Pandrel::TAppcanRawpack const& frame) const override;
    QString getTitle(int slot) const override;
    QPixmap getPixmap() const override;

private:
    TGroup_drct();
};

class TGroup_idtype : public TGroup
{
public:
    static TGroup* create();

    QString getName() const override;
    bool hasIdtypeLevel() const override { return true; }
    int groupKeyOf(NS_Pandrel::TAppcanRawpack const& frame) const override;
    QString getTitle(int slot) const override;
    QPixmap getPixmap() const override;

private:
    TGroup_idtype();
};

} // namespace N_PhyvalDetail
} // namespace NS_Brastel
