#pragma once

// The file of its own that a view's options record is exported to and
// imported from: its element inside a root of the record's choosing. Nothing
// happens when the file cannot be written or read; an import reads nothing
// from a file that is larger than any export could be or is no XML.

#include <quillon/safesave.h>
#include <quillon/xmlio.h>

#include <QFile>
#include <QString>

namespace NS_Brastel {

// An exported file holds a few attributes and one short element per entry;
// anything larger than this is not one.
constexpr qint64 MaxOptionFileSize = 16 * 1024 * 1024;

template <class Record>
void exportOptionFile(Record const& record, QString const& root, QString const& path)
{
    NS_UTLib::TXmlWriter writer(root);
    record.save(writer);
    QByteArray bytes;
    writer.save(bytes);
    NS_UTLib::saveFileSafely(path, bytes);
}

template <class Record>
void importOptionFile(Record& record, QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > MaxOptionFileSize)
        return;
    NS_UTLib::TXmlLoader loader(file.read(MaxOptionFileSize));
    if (!loader.isValid())
        return;
    record.load(loader);
}

} // namespace NS_Brastel
