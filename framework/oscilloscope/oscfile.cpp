// The data file (".osc") and the comma-separated text form of the
// oscilloscope data model.
//
// The data file is a Qt data stream (big-endian) in version 6; versions 1 to
// 5 are read as well. Samples and time stamps go through the stream in
// blocks, byte-exact with the stream's own form of the items. Every count
// read is bounded by the bytes left before anything is allocated, and the
// file is read into a model of its own first, so a damaged file leaves the
// caller's model as it was. Neither form may bring more curves than
// TOscData::sc_nMaxFileCurves: the count is checked before any curve is
// made, so a file of a few megabytes cannot ask for hundreds of thousands.

#include <gvxclass/oscdata.h>

#include <quillon/conversions.h>
#include <quillon/msgbox.h>
#include <quillon/xmlio.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace NS_GvxClass {

using N_OscilloView::RMntdata;
using N_OscilloView::ROneVal;
using N_OscilloView::ROscilloOption;

namespace {

constexpr int kVersion = 6;
constexpr int kBlock = 8192; // items per raw block
constexpr int kFillCapacity = 65530;

// The message texts belong to the view.
QString viewTr(char const* text)
{
    return QCoreApplication::translate("NS_GvxClass::TOscilloView", text);
}

void showError(QString const& message, NS_UTLib::TMsgBox::EMsgType type = NS_UTLib::TMsgBox::MSG_PLAIN)
{
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(message, type);
}

void refuseCurveCount(QFile const& file)
{
    showError(viewTr("More curves than can be shown (at most %1):").arg(TOscData::sc_nMaxFileCurves) + file.fileName());
}

// Seconds as whole microseconds; negative, not finite or too large: 0.
unsigned long long secondsToTs(double seconds)
{
    double const us = seconds * 1000.0 * 1000.0;
    if (!(us >= 0.0) || !(us < 18446744073709551616.0))
        return 0;
    return static_cast<unsigned long long>(us);
}

qint64 bytesLeft(QDataStream const& stream)
{
    return stream.device()->bytesAvailable();
}

bool ok(QDataStream const& stream)
{
    return stream.status() == QDataStream::Ok;
}

// A byte array or string of the stream form: 32-bit length, then the bytes;
// a length beyond the bytes left is refused.
bool readBlob(QDataStream& stream, QByteArray& bytes)
{
    quint32 length = 0;
    stream >> length;
    if (!ok(stream))
        return false;
    if (length == 0xffffffffu) {
        bytes.clear();
        return true;
    }
    if (qint64(length) > bytesLeft(stream))
        return false;
    bytes.resize(int(length));
    return stream.readRawData(bytes.data(), int(length)) == int(length);
}

// Samples in the form of a file version: 10 bytes (value and both flags),
// 9 (value and new-value flag) or 8 (value only).
int sampleBytes(int version)
{
    return version >= 5 ? 10 : version == 4 ? 9 : 8;
}

double getDouble(char const* p)
{
    quint64 const bits = qFromBigEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void putDouble(char* p, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToBigEndian(bits, p);
}

} // namespace

// ---------------------------------------------------------------- curve block

void RMntdata::saveAll(QDataStream& stream, int first, int n) const
{
    saveAll(stream, first, n, name);
}

void RMntdata::saveAll(QDataStream& stream, int first, int n, QString const& storedName) const
{
    NS_UTLib::TXmlWriter writer(QStringLiteral("mntdata_option"));
    saveOptionAndMarkDetalOnly(QStringLiteral("option_all"), writer, first, n, storedName);
    QByteArray settings;
    writer.save(settings);
    stream << settings << qint32(n);
    char block[kBlock * 10];
    for (int done = 0; done < n;) {
        int const k = std::min(kBlock, n - done);
        char* p = block;
        for (int i = 0; i < k; ++i, p += 10) {
            ROneVal const& sample = oneval(first + done + i);
            putDouble(p, sample.value);
            p[8] = sample.newval ? 1 : 0;
            p[9] = sample.valid ? 1 : 0;
        }
        stream.writeRawData(block, k * 10);
        done += k;
    }
}

bool RMntdata::initAll(QDataStream& stream, int version, ROscilloOption const* option, int steps)
{
    if (version >= 3) {
        QByteArray settings;
        if (!readBlob(stream, settings))
            return false;
        NS_UTLib::TXmlLoader loader(settings);
        if (!loader.isValid())
            return false;
        initOptionAndMarkDetalOnly(QStringLiteral("option_all"), loader);
    } else {
        QByteArray utf16;
        if (!readBlob(stream, utf16) || utf16.size() % 2 != 0)
            return false;
        name = QString(reinterpret_cast<QChar const*>(utf16.constData()), utf16.size() / 2);
        for (QChar& c : name)
            c = QChar(qFromBigEndian<quint16>(&c));
        qint32 thick = 0;
        stream >> max >> min >> color >> thick >> visible;
        thickness = thick;
    }
    qint32 m = 0;
    stream >> m;
    int const size = sampleBytes(version);
    if (!ok(stream) || m != steps || qint64(m) * size > bytesLeft(stream))
        return false;
    ring.reset();
    pending.clear();
    rangeValid = false;
    runningMax = runningMin = 0.0;
    if (std::max(1, m) != ring.capacity())
        ring.reallocate(m);
    std::vector<char> block(size_t(kBlock) * size_t(size));
    for (int done = 0; done < m;) {
        int const k = std::min(kBlock, m - done);
        if (stream.readRawData(block.data(), k * size) != k * size)
            return false;
        char const* p = block.data();
        for (int i = 0; i < k; ++i, p += size) {
            pending.value = getDouble(p);
            pending.newval = size < 9 || p[8] != 0;
            pending.valid = size < 10 || p[9] != 0;
            forward(option);
        }
        done += k;
    }
    return true;
}

// ---------------------------------------------------------------- data file

void TOscData::saveAsBin(QIODevice& file, int first, int n) const
{
    QDataStream stream(&file);
    NS_UTLib::TXmlWriter writer(QStringLiteral("option"));
    m_option->save(writer);
    m_rtc.save(writer, QStringLiteral("rtcval"));
    QByteArray options;
    writer.save(options);
    stream << qint32(kVersion) << options << qint32(n) << qint32(m_curves.size());
    for (RMntdata const* curve : m_curves)
        curve->saveAll(stream, first, n, curveTitle(curve));
    char block[kBlock * 8];
    for (int done = 0; done < n;) {
        int const k = std::min(kBlock, n - done);
        for (int i = 0; i < k; ++i)
            qToBigEndian(quint64(getAxisTimestamp(first + done + i)), block + i * 8);
        stream.writeRawData(block, k * 8);
        done += k;
    }
}

bool TOscData::loadAsBin(QFile& file)
{
    QDataStream stream(&file);
    TOscData loaded(1, true);
    bool tooManyCurves = false;
    auto const read = [&]() -> bool {
        qint32 version = 0;
        stream >> version;
        if (!ok(stream) || version < 1 || version > kVersion)
            return false;
        qint32 n = 0;
        if (version == 1) {
            qint32 unused = 0;
            stream >> n >> unused;
        } else {
            QByteArray options;
            if (!readBlob(stream, options))
                return false;
            NS_UTLib::TXmlLoader loader(options);
            if (!loader.isValid())
                return false;
            loaded.m_option->load(loader);
            loaded.m_rtc.load(loader, QStringLiteral("rtcval"));
            stream >> n;
        }
        qint32 c = 0;
        stream >> c;
        // Every step costs at least its time stamp and one sample per curve,
        // every curve at least its header and count.
        qint64 const stampBytes = version >= 3 ? 8 : 4;
        qint64 const headBytes = version >= 3 ? 8 : 40;
        if (!ok(stream) || n < 0 || c < 0 || qint64(n) * stampBytes > bytesLeft(stream))
            return false;
        qint64 const curveBytes = headBytes + qint64(n) * sampleBytes(version);
        if (qint64(c) * curveBytes > bytesLeft(stream) - qint64(n) * stampBytes)
            return false;
        if (c > sc_nMaxFileCurves) {
            tooManyCurves = true;
            return false;
        }
        loaded.setCapacity(n);
        for (int i = 0; i < c; ++i) {
            RMntdata* curve = loaded.append(QString(), 0, 100);
            if (!curve->initAll(stream, version, loaded.m_option.get(), n))
                return false;
        }
        if (version >= 3) {
            char block[kBlock * 8];
            for (int done = 0; done < n;) {
                int const k = std::min(kBlock, n - done);
                if (stream.readRawData(block, k * 8) != k * 8)
                    return false;
                for (int i = 0; i < k; ++i) {
                    char const* p = block + i * 8;
                    loaded.storeTimestamp(version == kVersion ? qFromBigEndian<quint64>(p) : secondsToTs(getDouble(p)));
                }
                done += k;
            }
        } else {
            QByteArray text;
            for (int i = 0; i < n; ++i) {
                if (!readBlob(stream, text))
                    return false;
                loaded.storeTimestamp((unsigned long long)i);
            }
        }
        return ok(stream);
    };
    if (!read()) {
        if (tooManyCurves)
            refuseCurveCount(file);
        else
            showError(viewTr("File is not correct!!!") + file.fileName());
        return false;
    }
    adoptLoaded(loaded);
    return true;
}

void TOscData::storeTimestamp(unsigned long long ts)
{
    m_timestamps[size_t(m_total % m_capacity)] = ts;
    ++m_total;
    m_count = std::min(m_capacity, m_count + 1);
}

void TOscData::adoptLoaded(TOscData& loaded)
{
    std::swap(m_capacity, loaded.m_capacity);
    std::swap(m_count, loaded.m_count);
    std::swap(m_total, loaded.m_total);
    std::swap(m_timestamps, loaded.m_timestamps);
    std::swap(m_rtc, loaded.m_rtc);
    *m_option = *loaded.m_option;
    m_curves.swap(loaded.m_curves);
    notify([](TOscDataObserver* o) { o->points(); });
    for (RMntdata* curve : qAsConst(m_curves))
        notify([curve](TOscDataObserver* o) { o->append(curve); });
}

// ---------------------------------------------------------------- text form

void TOscData::saveAsCsv(QIODevice& file, int first, int n) const
{
    QString heading = QStringLiteral("---index---,");
    QString hint = m_option->trigHint;
    heading += hint.isEmpty() ? QStringLiteral("No.") : hint.replace(QLatin1Char(','), QLatin1Char('.'));
    for (RMntdata const* curve : m_curves)
        heading += QLatin1Char(',') + curveTitle(curve).remove(QLatin1Char(','));
    QByteArray out = heading.toUtf8() + '\n';
    int const decimals = m_option->csvTsDecimal;
    for (int k = 0; k < n; ++k) {
        out += QByteArray::number(qlonglong(first) + k + 1);
        out += ',';
        out += NS_UTLib::double2Text(getAxisFlag(first + k), decimals).toLatin1();
        // A step without a sample (before the curve's first value, or
        // before the curve was added) stays empty: no value it never had.
        for (RMntdata const* curve : m_curves) {
            out += ',';
            ROneVal const& sample = curve->oneval(first + k);
            if (sample.valid)
                out += NS_UTLib::double2Text(sample.value, 3).toLatin1();
        }
        out += '\n';
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
}

namespace {

// One line of the text form, trimmed at both ends.
struct RLine
{
    char const* begin;
    char const* end;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

RLine trimmed(char const* b, char const* e)
{
    while (b < e && isSpace(*b))
        ++b;
    while (e > b && isSpace(e[-1]))
        --e;
    return {b, e};
}

// A field as a number; text that is not one reads as 0.
double toDouble(char const* b, char const* e)
{
    RLine const t = trimmed(b, e);
    b = t.begin;
    if (b < t.end && *b == '+')
        ++b;
    double value = 0.0;
    auto const result = std::from_chars(b, t.end, value);
    return result.ec == std::errc() && result.ptr == t.end ? value : 0.0;
}

int partCount(RLine const& line)
{
    return int(std::count(line.begin, line.end, ',')) + 1;
}

} // namespace

bool TOscData::loadAsCsvEx(QFile& file, int* first)
{
    QByteArray const text = file.readAll();
    std::vector<RLine> lines;
    for (char const *p = text.constData(), *end = p + text.size(); p < end;) {
        char const* eol = static_cast<char const*>(std::memchr(p, '\n', size_t(end - p)));
        if (!eol)
            eol = end;
        lines.push_back(trimmed(p, eol));
        p = eol + 1;
    }
    while (!lines.empty() && lines.back().begin == lines.back().end)
        lines.pop_back();
    // Whether the last line ends as every written row does.
    char const* const textEnd = text.constData() + text.size();
    bool const lastEnded = !lines.empty() && std::find(lines.back().end, textEnd, '\n') != textEnd;
    auto const refuse = [&file]() {
        showError(viewTr("Not valid monitor file:") + file.fileName());
        return false;
    };
    if (lines.empty())
        return refuse();
    // A heading within the bound has at most the index and time columns,
    // the curves and an empty part after a trailing comma: one of more
    // parts is refused before it is split.
    if (partCount(lines[0]) > sc_nMaxFileCurves + 3) {
        refuseCurveCount(file);
        return false;
    }
    QStringList parts = QString::fromUtf8(lines[0].begin, int(lines[0].end - lines[0].begin)).split(QLatin1Char(','));
    int k = parts.size();
    if (parts.last().trimmed().isEmpty())
        --k;
    if (k == 0)
        return refuse();
    bool const indexed = parts.first().trimmed() == QLatin1String("---index---");
    int const curveCount = k - 1 - (indexed ? 1 : 0);
    if (curveCount < 1)
        return refuse();
    if (curveCount > sc_nMaxFileCurves) {
        refuseCurveCount(file);
        return false;
    }
    int const fields = (indexed ? 1 : 0) + 1 + curveCount;
    // Every row is checked before anything is allocated for it. Rows are
    // written with their line ends, so a last row without one is where the
    // file was cut (a crash, a full disk, a copy cut short), whatever it
    // holds: a cut inside its last number leaves a shorter number. So is a
    // damaged last row. The rows before it are read and the user is told.
    size_t end = lines.size();
    for (size_t r = 1; r < lines.size(); ++r) {
        if (partCount(lines[r]) == fields)
            continue;
        if (r + 1 < lines.size())
            return refuse();
        end = r;
    }
    if (lines.size() > 1 && !lastEnded)
        end = lines.size() - 1;
    bool const cut = end < lines.size();
    lines.resize(end);
    size_t const rows = lines.size() - 1;
    // The first row's index names the step before it. An index whose step
    // an int cannot hold (-2147483648 among them) is no index of this
    // form; text that is no number reads as 0, as ever.
    int firstIndex = 0;
    if (first && rows > 0 && indexed) {
        RLine const& line = lines[1];
        char const* comma = std::find(line.begin, line.end, ',');
        bool number = false;
        qlonglong const index = QByteArray(line.begin, int(comma - line.begin)).trimmed().toLongLong(&number);
        if (number && (index <= qlonglong(INT_MIN) || index > qlonglong(INT_MAX) + 1))
            return refuse();
        firstIndex = number ? int(index - 1) : -1;
    }
    if (int(rows) != m_capacity)
        setCapacity(std::max(1, int(rows)));
    m_option->trigHint = parts.at(indexed ? 1 : 0);
    int const firstCurve = m_curves.size();
    for (int i = 0; i < curveCount; ++i)
        append(parts.at((indexed ? 2 : 1) + i), 0, 100);
    std::vector<char const*> cuts(size_t(fields) + 1);
    for (size_t r = 1; r < lines.size(); ++r) {
        RLine const& line = lines[r];
        cuts[0] = line.begin;
        char const* p = line.begin;
        for (int f = 1; f < fields; ++f) {
            p = std::find(p, line.end, ',');
            cuts[size_t(f)] = ++p;
        }
        cuts[size_t(fields)] = line.end + 1;
        auto const field = [&cuts](int f) { return std::make_pair(cuts[size_t(f)], cuts[size_t(f) + 1] - 1); };
        int const timeField = indexed ? 1 : 0;
        auto const t = field(timeField);
        storeTimestamp(secondsToTs(toDouble(t.first, t.second)));
        for (int i = 0; i < curveCount; ++i) {
            auto const v = field(timeField + 1 + i);
            RMntdata* curve = m_curves.at(firstCurve + i);
            RLine const value = trimmed(v.first, v.second);
            // An empty field is a step without a sample.
            if (value.begin == value.end)
                curve->update(ROneVal());
            else
                curve->update(toDouble(value.begin, value.end));
            curve->forward(m_option.get());
        }
    }
    if (first && rows > 0)
        *first = firstIndex;
    if (cut)
        showError(viewTr("Monitor file is cut short, every row before the cut is read: ") + file.fileName());
    return true;
}

int TOscData::fillByIndexAsCsv(QString const& path, int* first)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showError(QDir::toNativeSeparators(path), NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
        return 0;
    }
    TOscData loaded(kFillCapacity, false);
    int f = 0;
    if (!loaded.loadAsCsvEx(file, &f))
        return 0;
    if (loaded.getCurveCount() != getCurveCount()) {
        showError(viewTr("curve count must be the same!"));
        return 0;
    }
    if (f < 0 || qint64(f) + loaded.count() > qint64(count())) {
        showError(viewTr("load file's index exceed the fill target!"));
        return 0;
    }
    for (int i = 0; i < loaded.getCurveCount(); ++i) {
        RMntdata const* source = loaded.curve(i);
        RMntdata* target = m_curves.at(i);
        for (int j = 0; j < loaded.count(); ++j) {
            if (source->oneval(j).valid)
                target->setVal(f + j, source->oneval(j).value);
        }
    }
    if (first)
        *first = f;
    return loaded.count();
}

} // namespace NS_GvxClass
