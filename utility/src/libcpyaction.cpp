/*
 * Collects pairs of source and target paths for folders and files, then copies them in one run
 * that it reports to an observer. The append methods only queue pairs, and start copies every
 * folder before any file and stops at the first failure. The observer always receives a begin call
 * with the total count, one step per successful copy, and an end call, even after a failure.
 */
#include <quillon/libcpyaction.h>

#include <quillon/fileactions.h>

#include <QFile>
#include <QFileInfo>

namespace NS_UTLib {

namespace N_LibCpyAction {

TForwardNotify::~TForwardNotify() = default;

} // namespace N_LibCpyAction

// The observer is not deleted by this class, and start uses it without a null check, so it must be
// valid whenever start runs.
TLibCpyAction::TLibCpyAction(N_LibCpyAction::TForwardNotify* observer, QObject* parent)
    : QObject(parent)
    , m_observer(observer)
{
}

TLibCpyAction::~TLibCpyAction() = default;

// start does not empty the queues, so without this call the queued pairs pile up from one run to
// the next.
void TLibCpyAction::clear()
{
    m_files.clear();
    m_folders.clear();
}

void TLibCpyAction::appendDocument(QString const& sourceFile, QString const& targetFile)
{
    m_files.append(qMakePair(sourceFile, targetFile));
}

void TLibCpyAction::appendDirectory(QString const& sourceFolder, QString const& targetFolder)
{
    m_folders.append(qMakePair(sourceFolder, targetFolder));
}

void TLibCpyAction::appendDefaultLibrary(QString const& sourceFolder, QString const& targetFolder)
{
    // Each name is joined to both folders; for example, "platforms" pairs sourceFolder/platforms
    // with targetFolder/platforms.
    auto const pair = [&](QString const& name) {
        return qMakePair(QStringLiteral("%1/%2").arg(sourceFolder, name),
                         QStringLiteral("%1/%2").arg(targetFolder, name));
    };
    for (char const* const folder : {"platforms", "imageformats", "thirdparts", "styles", "deprecated", "driver"})
        m_folders.append(pair(QString::fromLatin1(folder)));
    // The suite's shared libraries, as this platform names them.
    for (char const* const library :
         {"Bexwall",   "Nuvarix",   "Gantrel",    "Trisbane", "Trismoor",   "Trisgale", "Pellorin", "OrmadeUI",
          "CalbrisUI", "CalbrenUI", "Wendlecot",  "Wiskett",  "Pandrel",    "Sabrotel", "Quenlith", "Dovemarch",
          "Plessary",  "Quillon",   "TessnikCAN", "Morvagne", "MorvagneUI", "Orvasco"})
        m_files.append(pair(QStringLiteral("lib%1.so").arg(QString::fromLatin1(library))));
    // The tool chain's compiler support, standard and thread libraries.
    for (char const* const library : {"libgcc_s.so.1", "libstdc++.so.6", "libpthread.so.0"})
        m_files.append(pair(QString::fromLatin1(library)));
    for (char const* const library :
         {"Qt5Core", "Qt5Gui", "Qt5Multimedia", "Qt5Network", "Qt5PrintSupport", "Qt5Widgets", "Qt5Xml"})
        m_files.append(pair(QStringLiteral("lib%1.so.5").arg(QString::fromLatin1(library))));
}

bool TLibCpyAction::start()
{
    // The announced total counts every queued pair, so after a failure fewer steps arrive than
    // were announced.
    m_observer->notifyBegin(m_folders.size() + m_files.size());
    int position = 0;
    bool ok = true;
    for (auto const& folder : qAsConst(m_folders)) {
        if (!dircopy(folder.first, folder.second)) {
            ok = false;
            break;
        }
        // Folder steps report the source path, while file steps report the target path.
        m_observer->notifyStep(++position, folder.first);
    }
    // The ok test skips every file once a folder copy has failed.
    for (int i = 0; ok && i < m_files.size(); ++i) {
        auto const& file = m_files.at(i);
        if (!filecopy(file.first, file.second)) {
            ok = false;
            break;
        }
        m_observer->notifyStep(++position, file.second);
    }
    m_observer->notifyEnd();
    return ok;
}

} // namespace NS_UTLib
