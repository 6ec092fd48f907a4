#pragma once

// The two lists of the log adjust dialog: the messages a log holds and those
// picked to be kept, each message named by its 64-bit message key (see
// canidkey.h). A picked message also carries the key it is rewritten to.
// Moving an item only removes it here and tells the dialog by a signal; the
// dialog appends it to the other list.

#include <bexwall/bexwall_global.h>

#include <gvxclass/itemviews.h>

#include <QHash>
#include <QSet>
#include <QTreeWidgetItem>

class QMenu;

namespace NS_CANDriver {
namespace N_CANLogCvtDialog {

// What the lists show at first: the keys offered and the picked keys, each
// mapped to its new key.
struct BEXWALL_EXPORT RCselContent
{
    QSet<unsigned long long> avail;
    QHash<unsigned long long, unsigned long long> csel;
};

class BEXWALL_EXPORT TTWitemAvail : public QTreeWidgetItem
{
public:
    explicit TTWitemAvail(unsigned long long key);
    unsigned long long key() const { return m_key; }

private:
    unsigned long long m_key;
};

class BEXWALL_EXPORT TTWitemFinal : public QTreeWidgetItem
{
public:
    TTWitemFinal(unsigned long long oldKey, unsigned long long newKey);
    unsigned long long oldKey() const { return m_old; }
    unsigned long long newKey() const { return m_new; }
    // New key := `key`, then the texts.
    void setIDOfNewsetting(unsigned long long key);
    // The texts from the old and the new key: each column shows "old->new"
    // where the two differ.
    void freshDisplay();

private:
    unsigned long long m_old;
    unsigned long long m_new;
};

// The messages offered. A press makes the item under the cursor current; a
// double click moves it.
class BEXWALL_EXPORT TTWAvail : public NS_GvxClass::TTreeWidget
{
    Q_OBJECT

public:
    explicit TTWAvail(QWidget* parent = nullptr);

    void append(unsigned long long key);
    // The keys in list order.
    QList<unsigned long long> keys() const;

public slots:
    // Moves the current item out.
    void select();
    // Moves out every item on the channel (0-based).
    void selectChannel(int channel);

signals:
    void sgnlDoselNotify(unsigned long long key);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The messages kept. Besides the moves, a right-button press opens the menu
// that remaps the current item's identifier, channel or direction.
class BEXWALL_EXPORT TTWFinal : public NS_GvxClass::TTreeWidget
{
    Q_OBJECT

public:
    explicit TTWFinal(QWidget* parent = nullptr);

    void append(unsigned long long oldKey, unsigned long long newKey);
    // Old key to new key of every item.
    QHash<unsigned long long, unsigned long long> mapping() const;
    // The old keys in list order.
    QList<unsigned long long> oldKeys() const;

public slots:
    // Moves the current item out; its new key is forgotten.
    void select();
    // The view's select-all: every item moves out.
    void selectAll() override;
    // The menu's two actions on the current item.
    void convertCANidAndChannel();
    void convertDrct();

signals:
    void sgnlDoselNotify(unsigned long long key);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QMenu* m_menu;
};

} // namespace N_CANLogCvtDialog
} // namespace NS_CANDriver
