#pragma once

// The file of its own that a view's options record is exported to and
// imported from: its element inside a root of the record's choosing. A file
// that cannot be written or read returns false with the reason; an import
// reads nothing from a file that is larger than any export could be or is no
// XML, and leaves the record as it was.

#include <quillon/safesave.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

namespace NS_Brastel {

// An exported file holds a few attributes and one short element per entry;
// anything larger than this is not one.
constexpr qint64 MaxOptionFileSize = 16 * 1024 * 1024;

template <class Record>
bool exportOptionFile(Record const& record, QString const& root, QString const& path, QString* reason)
{
    NS_UTLib::TXmlWriter writer(root);
    record.save(writer);
    QByteArray bytes;
    writer.save(bytes);
    return NS_UTLib::saveFileSafely(path, bytes, reason);
}

template <class Record>
bool importOptionFile(Record& record, QString const& path, QString* reason)
{
    auto const fail = [&](char const* why) {
        if (reason)
            *reason = QCoreApplication::translate("NS_Brastel::TOptionFile", why).arg(QDir::toNativeSeparators(path));
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QT_TRANSLATE_NOOP("NS_Brastel::TOptionFile", "Cannot open %1."));
    if (file.size() > MaxOptionFileSize)
        return fail(QT_TRANSLATE_NOOP("NS_Brastel::TOptionFile", "%1 is too large for view options."));
    NS_UTLib::TXmlLoader loader(file.read(MaxOptionFileSize));
    if (!loader.isValid())
        return fail(QT_TRANSLATE_NOOP("NS_Brastel::TOptionFile", "%1 holds no view options."));
    record.load(loader);
    return true;
}

} // namespace NS_Brastel
