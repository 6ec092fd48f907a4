#include <bexwall/candataid.h>
#include <bexwall/canlogdata.h>
#include <bexwall/logbinformat.h>

#include "logcommon_p.h"
#include "rawpackblock_p.h"

#include <pandrel/bscanrawrecord.h>
#include <quillon/msgbox.h>
#include <quillon/safesave.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTextStream>
#include <QtDebug>

#include <climits>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.candriver.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.candriver", QtInfoMsg)
} // namespace

namespace NS_CANDriver {

namespace {

QString tr(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::TCANdataID", text);
}

QString const Magic = QStringLiteral("CANLOG");
constexpr qint32 FormNumber = 1;
constexpr int DataColumns = 8;
// The columns of a row: as many as the column head has (headText()).
constexpr int RowColumns = 16;
// The longest line read whole.
constexpr int LineRoom = 1024;

QString formatErrorText()
{
    return tr("Format Error!");
}

// Replaces the file with what `write` produces; an open or write failure is
// shown with the path, and an existing file is left as it was.
void saveReported(QString const& path, std::function<bool(QIODevice&)> const& write)
{
    bool opened = false;
    bool const saved = NS_UTLib::saveFileSafely(path, [&](QIODevice& device) {
        opened = true;
        return write(device);
    });
    if (!saved && NS_UTLib::TMsgBox::s_inst != nullptr)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(path, opened ? NS_UTLib::TMsgBox::MSG_SAVE_FAILED
                                                           : NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
}

// The comma-separated fields of one line, as views into it.
class TFields
{
public:
    static constexpr int Room = 17; // one more than a row has, to tell too many

    // Splits `line` (without its line end); a field beyond Room makes the
    // count Room + 1.
    void split(char const* line, int length)
    {
        m_count = 0;
        int begin = 0;
        for (int i = 0; i <= length; ++i) {
            if (i < length && line[i] != ',')
                continue;
            if (m_count == Room) {
                ++m_count;
                return;
            }
            m_at[m_count] = line + begin;
            m_length[m_count] = i - begin;
            ++m_count;
            begin = i + 1;
        }
    }
    int count() const { return m_count; }
    bool is(int i, char const (&text)[3]) const
    {
        return m_length[i] == 2 && m_at[i][0] == text[0] && m_at[i][1] == text[1];
    }
    bool isEmpty(int i) const { return m_length[i] == 0; }
    // An unsigned number, blanks around it allowed, hexadecimal with an
    // optional "0x"; false when the field is no number or too large.
    bool number(int i, int base, quint64 limit, quint64* value) const
    {
        char const* p = m_at[i];
        char const* end = p + m_length[i];
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
            --end;
        if (base == 16 && end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
            p += 2;
        if (p == end)
            return false;
        quint64 result = 0;
        for (; p < end; ++p) {
            int digit;
            char const c = *p;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            if (result > (limit - quint64(digit)) / quint64(base))
                return false;
            result = result * quint64(base) + quint64(digit);
        }
        *value = result;
        return true;
    }
    // As number(), 0 when the field is none.
    quint64 numberOr0(int i, int base, quint64 limit) const
    {
        quint64 value = 0;
        return number(i, base, limit, &value) ? value : 0;
    }
    // A signed decimal, 0 when the field is none.
    qint64 signedOr0(int i) const
    {
        QByteArray const text = QByteArray::fromRawData(m_at[i], m_length[i]);
        return text.toLongLong(nullptr, 10);
    }

private:
    char const* m_at[Room];
    int m_length[Room];
    int m_count = 0;
};

// One text row; false with the failed check's text in `check`.
bool parseRow(TFields const& fields, NS_Pandrel::TBscanRawpack& frame, char const** check)
{
    if (fields.count() != RowColumns) {
        *check = "line count error:";
        return false;
    }
    bool const extended = fields.is(1, "ex");
    if (!extended && !fields.is(1, "st")) {
        *check = "can format error:";
        return false;
    }
    quint64 channel = 0;
    if (!fields.number(3, 10, 0xFFFFFFFFu, &channel) || (channel != 1 && channel != 2)) {
        *check = "channel error:";
        return false;
    }
    bool const transmitted = fields.is(4, "Tx");
    if (!transmitted && !fields.is(4, "Rx")) {
        *check = "drct error:";
        return false;
    }
    // A row is a frame: its identifier never reaches into the words reserved
    // for error frames and bus statistics.
    quint64 id = 0;
    if (!fields.number(0, 16, extended ? 0x1FFFFFFFu : 0x7FFu, &id)) {
        *check = "id error:";
        return false;
    }
    frame.id = quint32(id);
    frame.extended = extended;
    frame.channel = quint8(channel - 1);
    frame.direction = transmitted ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
    frame.timestamp = qint64(fields.numberOr0(2, 10, quint64(LLONG_MAX)));
    frame.dlc = int(qBound<qint64>(0, fields.signedOr0(5), DataColumns));
    frame.data.resize(DataColumns);
    for (int i = 0; i < DataColumns; ++i)
        frame.data[i] = uchar(fields.isEmpty(6 + i) ? 0 : fields.numberOr0(6 + i, 16, 0xFFFFFFFFu));
    frame.opt1 = quint8(fields.numberOr0(14, 10, 0xFFFFFFFFu));
    frame.opt2 = quint16(fields.numberOr0(15, 10, 0xFFFFFFFFu));
    return true;
}

// Reads one line into `line` without its line end; false at the end of the
// file. A line longer than `line` holds is cut (no row is that long, so it
// fails its checks) and the rest of it skipped.
bool readLine(QFile& file, QByteArray& line)
{
    if (file.atEnd())
        return false;
    qint64 const got = file.readLine(line.data(), line.size());
    if (got < 0)
        return false;
    int length = int(got);
    if (length > 0 && line.at(length - 1) == '\n') {
        --length;
    } else {
        char rest[256];
        qint64 more = 0;
        while (!file.atEnd() && (more = file.readLine(rest, sizeof rest)) > 0 && rest[more - 1] != '\n') {
        }
    }
    while (length > 0 && line.at(length - 1) == '\r')
        --length;
    line.data()[length] = '\0';
    line.truncate(length);
    return true;
}

} // namespace

void TCANdataID::save(RCANLogData const& data, QString const& path)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("csv"))
        saveAsText(data, path);
    else
        saveAsBin(data, path);
}

void TCANdataID::saveAsText(RCANLogData const& data, QString const& path)
{
    saveAsText(data.frames, data.bitRate0, data.bitRate1, path);
}

void TCANdataID::saveAsText(QVector<NS_Pandrel::TBscanRawpack> const& frames, unsigned int bitRate0,
                            unsigned int bitRate1, QString const& path)
{
    saveReported(path, [&](QIODevice& device) {
        QTextStream stream(&device);
        stream.setCodec("UTF-8");
        stream << NS_Pandrel::TBscanRawpack::headText()
               << NS_Pandrel::TBscanRawpack::logBitRateText(bitRate0, bitRate1);
        for (NS_Pandrel::TBscanRawpack const& frame : frames)
            frame >> stream;
        stream.flush();
        return stream.status() == QTextStream::Ok;
    });
}

void TCANdataID::saveAsBin(RCANLogData const& data, QString const& path)
{
    saveReported(path, [&](QIODevice& device) {
        QDataStream stream(&device);
        saveAsBin(data, stream);
        return stream.status() == QDataStream::Ok;
    });
}

void TCANdataID::saveAsBin(RCANLogData const& data, QDataStream& stream)
{
    saveBinHeader(stream, data.bitRate0, data.bitRate1);
    N_Logging::TRawpackWriter writer(stream);
    for (NS_Pandrel::TBscanRawpack const& frame : data.frames)
        writer.write(frame);
    writer.flush();
}

void TCANdataID::saveBinHeader(QDataStream& stream, unsigned int bitRate0, unsigned int bitRate1)
{
    stream.setVersion(TLogBINFormat::StreamVersion);
    stream.setByteOrder(QDataStream::BigEndian);
    stream << Magic << FormNumber << QCoreApplication::applicationName() << N_Logging::appVersionText()
           << qint32(bitRate0) << qint32(bitRate1);
}

QString TCANdataID::loadBinary(RCANLogData& data, QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tr("CAN log file can not open!");
    QDataStream stream(&file);
    return N_Logging::loadWithinMemory([&] { return loadBinary(data, stream); });
}

QString TCANdataID::loadBinary(RCANLogData& data, QDataStream& stream)
{
    stream.setVersion(TLogBINFormat::StreamVersion);
    stream.setByteOrder(QDataStream::BigEndian);
    QString magic;
    stream >> magic;
    if (stream.status() != QDataStream::Ok || magic != Magic)
        return tr("File is not CAN log file!");
    qint32 form = 0;
    QString appName;
    QString appVersion;
    qint32 rate0 = 0;
    qint32 rate1 = 0;
    stream >> form >> appName >> appVersion >> rate0 >> rate1;
    if (stream.status() != QDataStream::Ok)
        return formatErrorText();
    data.bitRate0 = quint32(rate0);
    data.bitRate1 = quint32(rate1);
    // Record by record, each checked: no count from the file sizes anything;
    // the room reserved is what the file's bytes can hold.
    QIODevice* const device = stream.device();
    if (device && !device->isSequential())
        N_Logging::reserveFrames(data.frames,
                                 (device->size() - device->pos()) / N_Logging::TRawpackReader::MinRecordBytes);
    N_Logging::TRawpackReader reader(stream);
    NS_Pandrel::TBscanRawpack frame;
    for (;;) {
        switch (reader.next(frame)) {
        case N_Logging::TRawpackReader::Record:
            if (!NS_Pandrel::RBscanRawrecord::appendFrame(data.frames, frame))
                return NS_Pandrel::RBscanRawrecord::tooManyFramesText();
            break;
        case N_Logging::TRawpackReader::Damaged: return formatErrorText();
        default: return QString(); // the end, or a last record cut short
        }
    }
}

QString TCANdataID::loadText(RCANLogData& data, QString const& path)
{
    return N_Logging::loadWithinMemory([&]() -> QString {
        // Line ends are taken off by readLine(), CR LF too: no text mode needed.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return tr("CAN log file can not open!");

        QVector<NS_Pandrel::TBscanRawpack> frames;
        // Room for the rows the file's size can hold at about 48 bytes a row: no
        // more than the file's own bytes can fill.
        frames.reserve(int(qMin<qint64>(file.size() / 48, 1 << 24)));
        QString result;
        QByteArray line;
        auto next = [&] {
            line.resize(LineRoom);
            return readLine(file, line);
        };
        TFields fields;
        if (!next() || !next()) { // the column head, the bit rates
            result = formatErrorText();
        } else {
            fields.split(line.constData(), line.size());
            if (fields.count() < 2) {
                result = formatErrorText();
            } else {
                data.bitRate0 = quint32(fields.numberOr0(0, 10, 0xFFFFFFFFu));
                data.bitRate1 = quint32(fields.numberOr0(1, 10, 0xFFFFFFFFu));
                NS_Pandrel::TBscanRawpack frame;
                for (int number = 1; next(); ++number) {
                    char const* check = nullptr;
                    fields.split(line.constData(), line.size());
                    if (!parseRow(fields, frame, &check)) {
                        qCDebug(lcDebug).nospace() << check << number;
                        result = formatErrorText();
                        break;
                    }
                    // Stamps rise: one not after the stamp before it moves on by 1 µs.
                    if (!frames.isEmpty() && frame.timestamp <= frames.constLast().timestamp &&
                        frame.timestamp < LLONG_MAX)
                        frame.timestamp += 1;
                    if (!NS_Pandrel::RBscanRawrecord::appendFrame(frames, frame)) {
                        result = NS_Pandrel::RBscanRawrecord::tooManyFramesText();
                        break;
                    }
                }
            }
        }
        data.frames = frames;
        return result;
    });
}

} // namespace NS_CANDriver
