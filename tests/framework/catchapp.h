#pragma once

// An application object that catches what the framework tells the user
// through the message-box interface, for the tests to compare, instead of
// showing boxes.

#include <gvxclass/application.h>

#include <QStringList>

class TCatchApp : public NS_GvxClass::TApplication
{
public:
    using TApplication::TApplication;

    void showErrMsg(QString const& message, EMsgType type) override { errors.append(errMsgText(message, type)); }
    void showErrMsg(QString const& message, QWidget* parent, EMsgType type) override
    {
        errors.append(errMsgText(message, type));
        parents.append(parent);
    }
    void showInfMsg(QString const& message, QWidget*) override { infos.append(message); }

    // What was shown, in order; cleared by take().
    QStringList take()
    {
        const QStringList shown = errors;
        errors.clear();
        parents.clear();
        return shown;
    }

    QStringList errors;
    QList<QWidget*> parents;
    QStringList infos;
};
