#pragma once

// Firmware images read from the text files engineers bring to an adapter:
// Motorola S-records (TEmbMotorola) and Intel HEX (TEmbIHEX), each into a
// flat image (REmbApp: one byte run from a start address, gaps filled) or a
// partitioned image (REmbAppEx: one byte run per contiguous address range).
//
// Every load returns a text, empty on success. An error inside a file names
// the file, the line and the fault ("<path>:line number = <n>:<fault>"); a
// file that cannot be opened or read is reported too. A failed load may
// leave part of a result in the object passed in (see each load), but it
// never reports success for a file it did not read to its end.
//
// Bounds: a flat image never grows beyond 20 MiB (S-records) or 4 MiB
// (Intel HEX), however far apart the file's records lie; a partitioned
// image holds only bytes the file carries.

#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

namespace NS_UTLib {

// One contiguous run of image bytes and the address of its first byte.
struct QUILLON_EXPORT REmbPartitial
{
    REmbPartitial();
    REmbPartitial(QByteArray const& bytes, unsigned int addr);
    REmbPartitial(REmbPartitial const& other);
    REmbPartitial& operator=(REmbPartitial const& other);

    QByteArray bytes;
    unsigned int addr = 0;
};

// A flat image: `image` starts at `startAddr`.
struct QUILLON_EXPORT REmbApp
{
    QString fileName; // the path given to the reader
    unsigned int startAddr = 0;
    unsigned int entryAddr = 0;
    QByteArray image;
    QString header; // an S-record file's header text
    // Set by the caller; gaps in an Intel HEX image get it, S-record gaps
    // are always 0xFF.
    char fillByte = char(0xFF);
};

// A partitioned image and its byte form (a Qt data stream: version 1, file
// name, entry address, partition count, then address and bytes of each).
struct QUILLON_EXPORT REmbAppEx
{
    QByteArray save() const;
    // Empties the partitions and reads the byte form back. False when the
    // bytes end early or state a length or count they do not hold; the
    // partitions read whole before the fault are kept. Nothing beyond the
    // given bytes is read or allocated.
    bool load(QByteArray const& bytes);

    QString fileName;
    unsigned int entryAddr = 0;
    QList<REmbPartitial> partitions; // in the order they were formed
    char fillByte = char(0xFF);
};

// One data record of an S-record file.
struct QUILLON_EXPORT REmbLineContent
{
    unsigned int addr = 0;
    QByteArray data;
    unsigned char check = 0; // the one's complement sum computed while reading
    int lineNumber = 0;      // 1-based
};

// One Intel HEX record.
struct QUILLON_EXPORT REmbLineContentIHEX
{
    unsigned int addr = 0; // the record's 16-bit address field
    QByteArray data;
    unsigned char check = 0; // two's complement of the sum of the record's bytes
    int lineNumber = 0;
    unsigned int type = 0; // 0 to 5
};

// An error of the S-record reader; `lineNumber` is -1 when no single line
// is at fault.
struct QUILLON_EXPORT REmbException
{
    QString message;
    int lineNumber = -1;
};

class QUILLON_EXPORT TEmbMotorola
{
    Q_DECLARE_TR_FUNCTIONS(NS_UTLib::TEmbMotorola)

public:
    TEmbMotorola();
    ~TEmbMotorola();

    static QString load(REmbApp* app, QString const& path);
    static QString load(REmbAppEx* app, QString const& path);

    // The reader's steps. convertToLineContent appends the file's data
    // records to `records` (the caller frees them, also after an error) and
    // throws REmbException. junction throws REmbException. findAppData and
    // findAppEntry decode one record with `addrBytes` address bytes and
    // throw the fault's text as a QString.
    static void convertToLineContent(REmbApp* app, QList<REmbLineContent const*>& records, QString const& path);
    static void junction(QList<REmbLineContent const*> const& records, REmbApp* app);
    static void findAppData(int addrBytes, QByteArray const& line, REmbLineContent* record);
    static void findAppEntry(int addrBytes, QByteArray const& line, REmbApp* app);
    // One hexadecimal pair; a character that is no digit counts as 0.
    static unsigned char __hex2byte__(char const* pair);
};

class QUILLON_EXPORT TEmbIHEX
{
    Q_DECLARE_TR_FUNCTIONS(NS_UTLib::TEmbIHEX)

public:
    static QString load(REmbApp* app, QString const& path);
    static QString load(REmbAppEx* app, QString const& path);

    // Decodes one line into `record`; returns the fault's text, empty when
    // the line is a valid record.
    static QString loadOneline(REmbLineContentIHEX* record, QByteArray const& line);
};

} // namespace NS_UTLib
