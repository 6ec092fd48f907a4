#pragma once

// The driver store: where a user's driver packages are registered, so that
// the driver framework binds adapters to them. Each user has one, private
// to him, in "$XDG_DATA_HOME/cansuite/driverstore" (XDG_DATA_HOME defaults
// to ~/.local/share); no administrator rights are involved.
//
// A driver package is a folder with an information file and the files it
// names. The information file is text, one "key=value" a line under a
// section heading; empty lines and lines starting with ';' are skipped, and
// so are keys and sections it does not know:
//
//     [Driver]
//     Service=zendrip
//     Image=libzendrip.so
//     Version=1.1.0
//     [Files]
//     libzendrip.so=<SHA-256 of the file, 64 hexadecimal digits>
//
// The service names the store's folder of the package (letters, digits and
// '_'); the image, one of the files, is the library the framework loads;
// file names are plain names inside the package folder. The information
// file and every file it names must be regular files of the package
// itself: a symbolic link (wherever it points) or a FIFO refuses the
// package, naming the entry, and is never read through.
//
// Registering copies the checked package into the store through a private
// temporary folder, checks the copies again and only then puts them in the
// place of the service's earlier package, whole: a package that fails any
// check leaves the store as it was. Failures set the calling thread's last
// error (NS_Win32::GetLastError) and lastErrorText() says what was found.

#include <platformdriverstore/platformdriverstore_global.h>
#include <platformwin32/win32api.h>

#include <QMap>
#include <QString>
#include <QVersionNumber>

namespace NS_DrvStore {

using NS_Win32::BOOL;
using NS_Win32::DWORD;
using NS_Win32::LPCWSTR;
using NS_Win32::WCHAR;

// Where the source media lies: the only kind served is a path.
constexpr DWORD SPOST_NONE = 0;
constexpr DWORD SPOST_PATH = 1;
// Copy style: an earlier package of a newer version stays registered.
constexpr DWORD SP_COPY_NEWER = 0x4;

// Last errors besides those of the Win32 layer.
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_FILE_CORRUPT = 1392;

// A package's information file, read.
struct PLATFORMDRIVERSTORE_EXPORT RPackageInfo
{
    QString service;
    QString image;
    QVersionNumber version;
    // File name to its SHA-256 (lower-case hexadecimal).
    QMap<QString, QString> files;
};

// Reads and checks an information file; false with the reason in `error`.
PLATFORMDRIVERSTORE_EXPORT bool readPackageInfo(QString const& infPath, RPackageInfo* info, QString* error);

// The store folder (not created).
PLATFORMDRIVERSTORE_EXPORT QString storeFolder();

// Registers the package whose information file is `sourceInfFileName`: its
// files are checked against their SHA-256, copied into
// "<store>/<service>/" with the information file as "<service>.inf", and
// the copies checked again. With SP_COPY_NEWER a registered package of a
// newer version stays as it is and the call succeeds. The path of the
// registered information file goes to `destinationInfFileName` (when it
// fits `destinationInfFileNameSize` units with its terminating zero; the
// units it needs go to `requiredSize`, its file name part to
// `destinationInfFileNameComponent`). Media location and type: only
// SPOST_PATH (or SPOST_NONE) with the package folder itself.
PLATFORMDRIVERSTORE_EXPORT BOOL SetupCopyOEMInfW(LPCWSTR sourceInfFileName, LPCWSTR oemSourceMediaLocation,
                                                 DWORD oemSourceMediaType, DWORD copyStyle,
                                                 WCHAR* destinationInfFileName, DWORD destinationInfFileNameSize,
                                                 DWORD* requiredSize, WCHAR** destinationInfFileNameComponent);

// What the last failed call of this thread found, in words.
PLATFORMDRIVERSTORE_EXPORT QString lastErrorText();

// The image of the package registered for the service, when its file still
// matches the SHA-256 the information file gives; empty otherwise (nothing
// registered, or the registered package damaged, which is logged).
PLATFORMDRIVERSTORE_EXPORT QString registeredImage(QString const& service);

} // namespace NS_DrvStore
