/*
 * Loads firmware from Motorola S-record and Intel HEX text files and stores partition lists in a
 * binary form. Each format fills either an REmbApp, one flat image from a start address with gaps
 * padded (0xFF for S-records, fillByte for HEX), or an REmbAppEx, a list of partitions, each a run
 * of consecutive bytes with its address. S-record lines are first decoded into heap records owned
 * by RRecordsOwner, then joined or grouped; Intel HEX lines become partitions directly, and the
 * flat HEX load lays those out in one buffer. Errors are thrown internally and returned from each
 * load() as text, prefixed with path and line number when one is known.
 */
#include <quillon/embapp.h>

#include <quillon/conversions.h>

#include <QDataStream>
#include <QFile>

#include <algorithm>

namespace NS_UTLib {

namespace {

// Largest S-record flat image and largest gap inside it.
constexpr quint64 kMotorolaMaxImage = 0x1400000;
// Largest Intel HEX flat image.
constexpr quint64 kIhexMaxImage = 0x400000;

// Reads the file's next line into `line`; false at the end of the file.
// True with `failed` set when the file could not be read further.
bool readNextLine(QFile& file, QByteArray& line, bool& failed)
{
    // End of file and a read error both give an empty line, so file.error() tells them apart;
    // returning true on error lets the caller's loop report it with the line number it reached.
    line = file.readLine();
    failed = false;
    if (!line.isEmpty())
        return true;
    failed = file.error() != QFileDevice::NoError;
    return failed;
}

QString lineErrorText(QString const& path, int lineNumber, QString const& message)
{
    return QStringLiteral("%1:line number = %2:%3").arg(path, QString::number(lineNumber), message);
}

// Partitions from records in file order: a record that continues the
// current partition is appended to it, any other starts a new one.
QList<REmbPartitial> partitionsOf(QList<REmbLineContent const*> const& records)
{
    // Example: records at 0x1000 and 0x1010, 16 bytes each, form one 32-byte partition at 0x1000;
    // a record at 0x2000 starts a new one. Only the last partition is compared, so out-of-order or
    // overlapping records stay separate partitions.
    QList<REmbPartitial> partitions;
    for (REmbLineContent const* record : records) {
        if (!partitions.isEmpty()) {
            REmbPartitial& last = partitions.last();
            // 64-bit so a partition ending at the top of the 32-bit space does not wrap to 0 and
            // join a record at address 0.
            if (quint64(last.addr) + quint64(last.bytes.size()) == record->addr) {
                last.bytes.append(record->data);
                continue;
            }
        }
        partitions.append(REmbPartitial(record->data, record->addr));
    }
    return partitions;
}

// Frees the records when the reading is over, whichever way it ends.
struct RRecordsOwner
{
    // Freed by the destructor whether load() returns or throws.
    QList<REmbLineContent const*> records;
    ~RRecordsOwner() { qDeleteAll(records); }
};

// Reads one data or header S-record with `addrBytes` address bytes; `data`
// is false for termination records, whose check covers count and address.
void decodeSRecord(int addrBytes, QByteArray const& line, bool data, unsigned int& addr, QByteArray* bytes,
                   unsigned char& check)
{
    // Shortest record: 'S', type digit, two count characters, 2*addrBytes address characters and
    // two checksum characters; for S1 that is 10.
    if (line.size() < 2 * addrBytes + 6)
        throw TEmbMotorola::tr("line record byte count is not invalid!");
    char const* text = line.constData();
    // The count covers address, data and checksum bytes: an S1 record with 16 data bytes has count
    // 2 + 16 + 1 = 19 and must be 4 + 38 = 42 characters long.
    const int count = TEmbMotorola::__hex2byte__(text + 2);
    if (2 * count + 4 != line.size())
        throw TEmbMotorola::tr("line record byte count is not match to data byte count!");
    unsigned int sum = unsigned(count);
    addr = 0;
    // Address bytes are big-endian, first pair highest.
    for (int i = 0; i < addrBytes; ++i) {
        const unsigned char byte = TEmbMotorola::__hex2byte__(text + 4 + 2 * i);
        addr = (addr << 8) | byte;
        sum += byte;
    }
    if (data) {
        // The length check above leaves count - addrBytes - 1 >= 0 pairs.
        const int dataCount = count - addrBytes - 1;
        bytes->resize(dataCount);
        for (int i = 0; i < dataCount; ++i) {
            const unsigned char byte = TEmbMotorola::__hex2byte__(text + 4 + 2 * addrBytes + 2 * i);
            (*bytes)[i] = char(byte);
            sum += byte;
        }
    }
    // One's complement of the low byte of the sum of count, address and data bytes, compared with
    // the line's last pair; without data, data bytes are not added.
    check = static_cast<unsigned char>(~sum);
    if (check != TEmbMotorola::__hex2byte__(text + line.size() - 2))
        throw TEmbMotorola::tr("check sum error!");
}

// Reads an Intel HEX file into partitions; returns the error text.
QString loadIhexPartitions(REmbAppEx* app, QString const& path)
{
    QFile file(path);
    // Text mode and trimmed lines let CR LF endings through.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return TEmbIHEX::tr("failed to open file:") + path;
    app->fileName = path;
    app->partitions.clear();
    app->entryAddr = 0;

    // base is added to each data record's 16-bit offset; expected is the address that would
    // continue the last partition.
    quint32 base = 0;
    quint32 expected = 0;
    int lineNumber = 0;
    QByteArray line;
    bool failed = false;
    while (readNextLine(file, line, failed)) {
        ++lineNumber;
        if (failed)
            return lineErrorText(path, lineNumber, TEmbIHEX::tr("failed to read the file"));
        REmbLineContentIHEX record;
        const QString fault = TEmbIHEX::loadOneline(&record, line.trimmed());
        if (!fault.isEmpty())
            return lineErrorText(path, lineNumber, fault);
        record.lineNumber = lineNumber;
        unsigned char const* data = reinterpret_cast<unsigned char const*>(record.data.constData());
        switch (record.type) {
        case 0: {
            // Example: after a type 4 record with bytes 08 00, base is 0x08000000 and a data
            // record at offset 0x0010 lands at 0x08000010.
            const quint32 addr = base + record.addr;
            bool appended = false;
            // Both tests are needed: after an address record expected equals the new base, which
            // need not be where the last partition ends.
            if (addr == expected && !app->partitions.isEmpty()) {
                REmbPartitial& last = app->partitions.last();
                if (quint32(last.addr + quint32(last.bytes.size())) == expected) {
                    last.bytes.append(record.data);
                    appended = true;
                }
            }
            if (!appended)
                app->partitions.append(REmbPartitial(record.data, addr));
            expected = addr + quint32(record.data.size());
            break;
        }
        // Type 2 shifts the value left by 4 (12 34 gives 0x12340), type 4 by 16. loadOneline
        // already required exactly 2 data bytes here and 4 for type 5, so these indexes are in
        // range.
        case 2:
            base = (quint32(data[0]) * 256 + data[1]) * 16;
            expected = base;
            break;
        case 4:
            base = (quint32(data[0]) * 256 + data[1]) * 65536;
            expected = base;
            break;
        case 5:
            // The big-endian value is ORed into an entry address that was zeroed at the start of
            // this load.
            app->entryAddr |= quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | data[3];
            break;
        default: // end of file and start segment address: reading goes on
            break;
        }
    }
    // A file with no data record fails even when every line is valid, reported at its last line.
    if (app->partitions.isEmpty())
        return lineErrorText(path, lineNumber, TEmbIHEX::tr("no application data found"));
    return QString();
}

} // namespace

REmbPartitial::REmbPartitial() = default;

REmbPartitial::REmbPartitial(QByteArray const& bytes, unsigned int addr)
    : bytes(bytes)
    , addr(addr)
{
}

REmbPartitial::REmbPartitial(REmbPartitial const& other) = default;
REmbPartitial& REmbPartitial::operator=(REmbPartitial const& other) = default;

QByteArray REmbAppEx::save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes fileName as a quint32 byte length (0xFFFFFFFF for a null string) followed
    // by big-endian UTF-16, the same prefix layout as a QByteArray, so load() reads both through
    // readBytes.
    out << qint32(1) << fileName << quint32(entryAddr) << qint32(partitions.size());
    for (REmbPartitial const& partition : partitions)
        out << quint32(partition.addr) << partition.bytes;
    return bytes;
}

bool REmbAppEx::load(QByteArray const& bytes)
{
    // On failure the object keeps what was read before: partitions up to the bad one, and possibly
    // a new fileName and entryAddr.
    partitions.clear();
    QDataStream in(bytes);
    // Every stated length is checked against what is left before anything
    // is read or allocated for it.
    auto remaining = [&]() { return quint64(bytes.size()) - quint64(in.device()->pos()); };
    auto readBytes = [&](QByteArray& into) {
        quint32 length = 0;
        in >> length;
        if (in.status() != QDataStream::Ok)
            return false;
        if (length == 0xFFFFFFFFu) { // a null array
            into = QByteArray();
            return true;
        }
        // Example: a stated length of 0x7FFFFFFF in a 100-byte array fails here instead of
        // allocating it.
        if (length > remaining())
            return false;
        into.resize(int(length));
        return in.readRawData(into.data(), int(length)) == int(length);
    };

    qint32 version = 0;
    in >> version; // not checked: there has only ever been version 1
    QByteArray name;
    if (in.status() != QDataStream::Ok || !readBytes(name))
        return false;
    if (name.isNull()) {
        fileName = QString();
    } else {
        // Two bytes per UTF-16 unit, high byte first, so an odd length cannot be a string.
        if (name.size() % 2 != 0)
            return false;
        fileName.resize(name.size() / 2);
        for (int i = 0; i < fileName.size(); ++i)
            fileName[i] = QChar(ushort(uchar(name[2 * i]) << 8 | uchar(name[2 * i + 1])));
    }
    quint32 entry = 0;
    qint32 count = 0;
    in >> entry >> count;
    if (in.status() != QDataStream::Ok)
        return false;
    entryAddr = entry;
    for (qint32 i = 0; i < count; ++i) {
        quint32 addr = 0;
        in >> addr;
        QByteArray data;
        if (in.status() != QDataStream::Ok || !readBytes(data))
            return false;
        partitions.append(REmbPartitial(data, addr));
    }
    // A negative count skips the loop and fails here; zero partitions is a valid result.
    return count >= 0;
}

TEmbMotorola::TEmbMotorola() = default;
TEmbMotorola::~TEmbMotorola() = default;

unsigned char TEmbMotorola::__hex2byte__(char const* pair)
{
    return hexascii2ByteVal(pair);
}

void TEmbMotorola::findAppData(int addrBytes, QByteArray const& line, REmbLineContent* record)
{
    // Used for S0 header and S1 to S3 data records.
    decodeSRecord(addrBytes, line, true, record->addr, &record->data, record->check);
}

void TEmbMotorola::findAppEntry(int addrBytes, QByteArray const& line, REmbApp* app)
{
    // Termination records carry only the entry address; their checksum is verified and then
    // dropped.
    unsigned char check = 0;
    decodeSRecord(addrBytes, line, false, app->entryAddr, nullptr, check);
}

void TEmbMotorola::convertToLineContent(REmbApp* app, QList<REmbLineContent const*>& records, QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw REmbException{tr("failed to open file:") + path, -1};
    app->fileName = path;
    app->startAddr = 0;
    app->entryAddr = 0;
    app->image.clear();
    app->header.clear();

    int lineNumber = 0;
    bool hasData = false;
    QByteArray raw;
    bool failed = false;
    try {
        while (readNextLine(file, raw, failed)) {
            ++lineNumber;
            if (failed)
                throw tr("failed to read the file");
            const QByteArray line = raw.trimmed();
            if (line.isEmpty())
                continue;
            // Ten characters is the shortest valid S-record, an S1 with no data.
            if (line.size() < 10)
                throw tr("line record byte count is not invalid!");
            if (line[0] != 'S')
                throw tr("unknown record type '%1'").arg(QChar::fromLatin1(line[0]));
            switch (line[1]) {
            case '0': {
                REmbLineContent scratch;
                findAppData(2, line, &scratch);
                // The header text ends at its first zero byte, if any, and is decoded in the local
                // 8-bit encoding.
                const int end = scratch.data.indexOf('\0');
                app->header = QString::fromLocal8Bit(end < 0 ? scratch.data : scratch.data.left(end));
                break;
            }
            case '1':
            case '2':
            case '3': {
                REmbLineContent* record = new REmbLineContent;
                record->lineNumber = lineNumber;
                // Appended before decoding so RRecordsOwner frees it when decoding throws.
                records.append(record);
                // S1, S2 and S3 carry 2, 3 and 4 address bytes.
                findAppData(line[1] - '0' + 1, line, record);
                hasData = true;
                break;
            }
            // S5 count records are accepted without checking their count.
            case '5': break;
            case '7':
            case '8':
            // S7, S8 and S9 carry 4, 3 and 2 address bytes; a later termination record replaces an
            // earlier entry.
            case '9': findAppEntry('9' - line[1] + 2, line, app); break;
            default: throw tr("unkonw S type S%1").arg(QChar::fromLatin1(line[1]));
            }
        }
    } catch (QString const& message) {
        // Attaches the number of the line being read when the text was thrown.
        throw REmbException{message, lineNumber};
    }
    if (!hasData)
        throw REmbException{tr("no application data found"), 1};
}

void TEmbMotorola::junction(QList<REmbLineContent const*> const& records, REmbApp* app)
{
    // Records must ascend without overlap; gaps become 0xFF. Example: an image at 0x1000 of 0x100
    // bytes and a 16-byte record at 0x1200 add 0x100 fill bytes, giving 0x210 bytes.
    for (REmbLineContent const* record : records) {
        // A record without data leaves the image empty, so the next record sets the start address
        // again.
        if (app->image.isEmpty()) {
            app->startAddr = record->addr;
            app->image = record->data;
            continue;
        }
        const quint64 end = quint64(app->startAddr) + quint64(app->image.size());
        if (record->addr < end)
            throw REmbException{tr("addr is invalid"), record->lineNumber};
        // Cannot underflow: record->addr >= end was checked above.
        const quint64 gap = record->addr - end;
        if (gap > kMotorolaMaxImage)
            throw REmbException{tr("0xFF fill byte exceed %1Mkps!").arg(20), record->lineNumber};
        // Checked before growing, so records far apart cannot make the
        // image larger than it may end up.
        if (quint64(app->image.size()) + gap + quint64(record->data.size()) > kMotorolaMaxImage)
            throw REmbException{tr("program  exceed %1Mkps!").arg(20), -1};
        app->image.append(QByteArray(int(gap), char(0xFF)));
        app->image.append(record->data);
    }
    if (quint64(app->image.size()) > kMotorolaMaxImage)
        throw REmbException{tr("program  exceed %1Mkps!").arg(20), -1};
}

QString TEmbMotorola::load(REmbApp* app, QString const& path)
{
    try {
        // Declared inside try so the records are freed before a catch handler runs.
        RRecordsOwner owner;
        convertToLineContent(app, owner.records, path);
        junction(owner.records, app);
        return QString();
    } catch (REmbException const& error) {
        if (error.lineNumber == -1)
            return error.message;
        return lineErrorText(path, error.lineNumber, error.message);
    } catch (...) {
        return QStringLiteral("TEmbMotorola::load REmbApp error");
    }
}

QString TEmbMotorola::load(REmbAppEx* app, QString const& path)
{
    try {
        RRecordsOwner owner;
        // Decoded into a scratch REmbApp so app is written only after the whole file is read;
        // junction() is not used, so records may overlap or be out of order and no size limit
        // applies.
        REmbApp scratch;
        convertToLineContent(&scratch, owner.records, path);
        app->partitions = partitionsOf(owner.records);
        app->entryAddr = scratch.entryAddr;
        app->fileName = path;
        return QString();
    } catch (REmbException const& error) {
        if (error.lineNumber == -1)
            return error.message;
        return lineErrorText(path, error.lineNumber, error.message);
    } catch (...) {
        return QStringLiteral("TEmbMotorola::load REmbApp error");
    }
}

QString TEmbIHEX::loadOneline(REmbLineContentIHEX* record, QByteArray const& line)
{
    // Example: ":00000001FF" has count 0, address 0 and type 1; the sum is 1, and adding checksum
    // 0xFF gives 0x100, whose low byte 0 passes.
    if (!line.startsWith(':'))
        return tr("line start mark is invalid!!");
    const QByteArray body = line.mid(1);
    // Count, 4-character address, type and checksum make ten characters.
    if (body.size() < 10)
        return tr("line record byte count is not invalid!");
    char const* text = body.constData();
    const int count = hexascii2ByteVal(text);
    if (2 * count + 10 != body.size())
        return tr("line record byte count is not invalid!");
    record->addr = hexascii2HalfWordVal(text + 2);
    record->type = hexascii2ByteVal(text + 6);
    record->data.resize(count);
    unsigned int sum = unsigned(count) + (record->addr >> 8) + (record->addr & 0xFF) + record->type;
    for (int i = 0; i < count; ++i) {
        const unsigned char byte = hexascii2ByteVal(text + 8 + 2 * i);
        record->data[i] = char(byte);
        sum += byte;
    }
    // Two's complement of the low byte of the sum; stored even when the line then fails.
    record->check = static_cast<unsigned char>(-sum);
    if (static_cast<unsigned char>(sum + hexascii2ByteVal(text + 8 + 2 * count)) != 0)
        return TEmbMotorola::tr("check sum error!");
    if (record->type > 5)
        return tr("unkonw  type %1").arg(record->type);
    // Types 1, 2 and 4, and 3 and 5 need address 0 and exactly 0, 2 and 4 data bytes; data records
    // may have any count.
    switch (record->type) {
    case 1:
        if (count != 0 || record->addr != 0)
            return tr("FILE_END recored is invalid");
        break;
    case 2:
    case 4:
        if (count != 2 || record->addr != 0)
            return tr("ADDR LINEAR recored is invalid");
        break;
    case 3:
    case 5:
        if (count != 4 || record->addr != 0)
            return tr("ADDR_EXEC recored is invalid");
        break;
    default: break;
    }
    return QString();
}

QString TEmbIHEX::load(REmbAppEx* app, QString const& path)
{
    return loadIhexPartitions(app, path);
}

QString TEmbIHEX::load(REmbApp* app, QString const& path)
{
    REmbAppEx scratch;
    scratch.fillByte = app->fillByte;
    // On failure app is left untouched.
    const QString error = loadIhexPartitions(&scratch, path);
    if (!error.isEmpty())
        return error;
    app->fileName = scratch.fileName;
    app->entryAddr = scratch.entryAddr;

    // A successful load has at least one partition, so start ends up at most end. Example:
    // partitions at 0x08000000 (0x100 bytes) and 0x08000200 (0x10 bytes) give a 0x210-byte image
    // whose bytes 0x100 to 0x1FF hold fillByte.
    quint64 start = ~quint64(0);
    quint64 end = 0;
    for (REmbPartitial const& partition : scratch.partitions) {
        start = qMin<quint64>(start, partition.addr);
        end = qMax<quint64>(end, quint64(partition.addr) + quint64(partition.bytes.size()));
    }
    app->startAddr = unsigned(start);
    // fileName, entryAddr and startAddr are already set when this rejects. The span is reported in
    // whole MiB: 0x500000 bytes prints 5.
    if (end - start > kIhexMaxImage)
        return tr("fill byte exeeced the max limit :%1MB").arg((end - start) >> 20);
    app->image = QByteArray(int(end - start), app->fillByte);
    // Partitions are copied in file order, so an overlapping later one overwrites the earlier
    // bytes.
    for (REmbPartitial const& partition : scratch.partitions)
        std::copy(partition.bytes.cbegin(), partition.bytes.cend(),
                  app->image.begin() + int(quint64(partition.addr) - start));
    return QString();
}

} // namespace NS_UTLib
