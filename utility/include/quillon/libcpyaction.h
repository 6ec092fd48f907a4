#pragma once

// Copies a prepared list of folders and files to their targets, synchronously
// in the calling thread, telling an observer how far it got. The default set
// is every library and plug-in folder the suite's programs need beside them.
//
// The first pair that cannot be copied ends the run (no further pair is
// tried, the observer gets no step for it, start() returns false); pairs
// copied before stay copied. The lists remain for another start().

#include <quillon/quillon_global.h>

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

namespace NS_UTLib {

namespace N_LibCpyAction {

class QUILLON_EXPORT TForwardNotify
{
public:
    virtual ~TForwardNotify();
    // The number of pairs (folders and files) about to be copied.
    virtual void notifyBegin(int total) = 0;
    // One pair copied: its 1-based position in the run, and for a folder its
    // source path, for a file its target path.
    virtual void notifyStep(int position, QString const& path) = 0;
    // Copying ended, with or without success.
    virtual void notifyEnd() = 0;
};

} // namespace N_LibCpyAction

class QUILLON_EXPORT TLibCpyAction : public QObject
{
    Q_OBJECT

public:
    // The observer is not owned and must outlive every start().
    TLibCpyAction(N_LibCpyAction::TForwardNotify* observer, QObject* parent);
    ~TLibCpyAction() override;

    void clear();
    void appendDocument(QString const& sourceFile, QString const& targetFile);
    void appendDirectory(QString const& sourceFolder, QString const& targetFolder);
    // The default set from one folder to another: the plug-in and data
    // folders, then the suite's libraries, the tool chain's run-time
    // libraries and Qt's, under this platform's file names.
    void appendDefaultLibrary(QString const& sourceFolder, QString const& targetFolder);

    bool start();

    QList<QPair<QString, QString>> const& documents() const { return m_files; }
    QList<QPair<QString, QString>> const& directories() const { return m_folders; }

private:
    N_LibCpyAction::TForwardNotify* m_observer;
    QList<QPair<QString, QString>> m_files;
    QList<QPair<QString, QString>> m_folders;
};

} // namespace NS_UTLib
