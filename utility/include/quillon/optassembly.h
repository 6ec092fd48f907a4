#pragma once

// The settings store of a program: groups of keys with values, kept in
// memory and written as one file.

#include <quillon/quillon_global.h>

#include <QJsonObject>
#include <QString>
#include <QVariant>

namespace NS_UTLib {

class QUILLON_EXPORT TOptAssembly
{
public:
    TOptAssembly();
    ~TOptAssembly();

    void setVal(QString const& group, QString const& key, QVariant const& value);
    QVariant value(QString const& group, QString const& key, QVariant const& defaultValue = QVariant()) const;

    // Loads the file into the store, replacing what it held. False only when
    // the file cannot be opened. A file that is not a sound option file (cut,
    // forged, foreign) leaves the store empty and is renamed to
    // "<path>.damaged" (replacing an older one), so that the save at exit
    // cannot overwrite what it still holds; wasDamaged() then says so.
    bool open(QString const& path);
    // Whether the last open found a damaged file, and where that file is now
    // (the ".damaged" name, or the original path when renaming failed).
    bool wasDamaged() const;
    QString damagedPath() const;
    // Writes the store through the safe-save helper (<quillon/safesave.h>):
    // the old file stays intact on any failure. False with a reason then.
    bool save(QString const& path, QString* reason = nullptr) const;

private:
    TOptAssembly(TOptAssembly const&) = delete;
    TOptAssembly& operator=(TOptAssembly const&) = delete;

    QJsonObject m_root;
    QString m_damagedPath; // empty unless the last open met a damaged file
};

} // namespace NS_UTLib
