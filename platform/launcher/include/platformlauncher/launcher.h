#pragma once

// Starting outside programs. Every program the suite starts goes through
// here: programs shipped beside ours are named by their path under the
// program folder (no suffix), arguments travel as a list straight to the
// program, never through a shell, and documents and folders open the
// desktop's way (xdg-open), never through a particular file manager.

#include <platformlauncher/platformlauncher_global.h>

#include <QString>
#include <QStringList>

#include <functional>

namespace NS_Launcher {

// The folder of the running program (where the suite's programs and
// libraries lie side by side).
PLATFORMLAUNCHER_EXPORT QString programFolder();

// "<program folder>/<relative>", e.g. programPath("Corvane/Corvane").
PLATFORMLAUNCHER_EXPORT QString programPath(QString const& relative);

// The absolute path of the program `name`: the one in the program folder
// when it is executable there, else the first one on PATH; empty when there
// is none.
PLATFORMLAUNCHER_EXPORT QString findProgram(QString const& name);

// Starts a program detached from ours; false when it could not be started
// (missing, not executable). `program` is a path or a name looked up on
// PATH.
PLATFORMLAUNCHER_EXPORT bool startDetached(QString const& program, QStringList const& arguments = {},
                                           QString const& workingFolder = QString());

// Why a document or folder could not be opened the desktop's way.
enum class EOpenFailure {
    NoOpener,   // xdg-open is not on PATH
    NotStarted, // xdg-open is there but could not be started
    Failed,     // xdg-open ended with an error (no desktop, no program for the type)
};

// Opens a local document or folder with the desktop's opener (xdg-open),
// the path handed over as a file URL, so '#', '%' and '?' stay part of it.
// It does not wait for the opener: `failed` runs at once when the opener is
// missing or cannot be started, and later, in this thread's event loop,
// when it ends with an error, with the opener's exit code (-1 when it
// crashed). False when it failed at once. The opener is never killed by
// us: a viewer it started keeps running after our program ends. The
// programs open documents and folders through NS_UTLib::openWithDesktop,
// which tells the user why one could not be opened.
PLATFORMLAUNCHER_EXPORT bool openLocalWithDesktop(QString const& path,
                                                  std::function<void(EOpenFailure why, int exitCode)> failed);

} // namespace NS_Launcher
