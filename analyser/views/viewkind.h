#pragma once

// The child-frame kind of a view class: made on first use. Its tool bar
// belongs to the main frame, so a later main frame gets a kind of its own.

#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>

#include <QCoreApplication>
#include <QPointer>

namespace NS_Brastel {

// `make` builds the kind with the parent it is given.
template <class TKind, class FMake>
TKind* viewKindOf(FMake make)
{
    static QPointer<TKind> s_kind;
    static QPointer<QWidget> s_frame;
    NS_GvxClass::TApplication* const app = NS_GvxClass::TApplication::inst();
    QWidget* const frame = app ? app->getMainFrame() : nullptr;
    if (!s_kind || s_frame != frame) {
        s_frame = frame;
        s_kind = make(frame ? static_cast<QObject*>(frame) : QCoreApplication::instance());
    }
    return s_kind;
}

} // namespace NS_Brastel
