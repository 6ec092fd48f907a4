#pragma once

// What the signal and message pickers share: their selection files, the
// import of a database file, the channel choice and the settling of the
// caller's lists on accept.

#include <gvxclass/mulsel.h>

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_CANDriver {

class TPoolPhyvalDetail;

namespace N_Seldialog {

// A selection file: its root element, the list element under it and the
// suffix its file dialogs offer.
struct RSelFile
{
    char const* root;
    char const* list;
    char const* suffix;
};

// Asks for a file and writes `count` items into it, item i through `write`
// on the numbered entry i. Without items the user is told so and asked
// nothing. A failed save is shown and leaves the file as it was.
void saveSelection(QWidget* parent, RSelFile const& kind, int count,
                   std::function<void(int, NS_UTLib::TXmlWriter&)> const& write);
// Asks for a file and hands each numbered entry it holds below its count,
// in index order, to `read`, which returns why it left the entry out, or
// nothing when it took it. A file that cannot be read, is no XML or has no
// list is shown as failed to open, and nothing is read. Entries left out are
// shown once per load, counted by reason.
void loadSelection(QWidget* parent, RSelFile const& kind, std::function<QString(NS_UTLib::TXmlLoader&)> const& read);
// Asks for a database file and loads it into `database`; false when the
// user cancelled.
bool loadDatabase(QWidget* parent, TPoolPhyvalDetail& database);

// Asks for one of the CAN channels, starting at `channel`; true when
// confirmed (also unchanged).
bool askChannel(int& channel);

// The delete handler the pickers give the widget: a clear only takes the
// items off the list; settle() deletes them when the picker is accepted.
inline void takeCleared(void*) {}

template <class T>
void* untyped(T* item)
{
    return const_cast<void*>(static_cast<void const*>(item));
}

template <class T>
QList<void*> untyped(QList<T*> const& items)
{
    QList<void*> out;
    out.reserve(items.size());
    for (T* item : items)
        out.append(untyped(item));
    return out;
}

template <class T>
QList<T*> typed(QList<void*> const& items)
{
    QList<T*> out;
    out.reserve(items.size());
    for (void* item : items)
        out.append(static_cast<T*>(item));
    return out;
}

// On accept: every item the caller held or the picker made that the widget
// no longer shows was cleared and is deleted, unless spared; the caller's
// lists become the widget's. The made items are the caller's from now on.
template <class T>
void settle(NS_GvxClass::TMulselWidget* widget, QList<T*>& avail, QList<T*>& selected, QList<void*>& made,
            QSet<void const*> const& spared, void (*deleter)(void*))
{
    QList<void*> const shownAvail = widget->leftunsel();
    QList<void*> const shownSelected = widget->selected();
    QSet<void const*> shown;
    for (void* item : shownAvail + shownSelected)
        shown.insert(item);
    QSet<void const*> gone;
    for (void* item : untyped(avail) + untyped(selected) + made) {
        if (!shown.contains(item) && !spared.contains(item) && !gone.contains(item)) {
            gone.insert(item);
            deleter(item);
        }
    }
    avail = typed<T>(shownAvail);
    selected = typed<T>(shownSelected);
    made.clear();
}

} // namespace N_Seldialog

} // namespace NS_CANDriver
