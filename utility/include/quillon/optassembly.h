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
    // the file cannot be opened; a file that is not a valid option file
    // leaves the store empty.
    bool open(QString const& path);
    // False when the file cannot be written.
    bool save(QString const& path) const;

private:
    TOptAssembly(TOptAssembly const&) = delete;
    TOptAssembly& operator=(TOptAssembly const&) = delete;

    QJsonObject m_root;
};

} // namespace NS_UTLib
