#include <quillon/signaldef.h>

#include "signalxml_p.h"

#include <quillon/xmlio.h>

#include <QCoreApplication>

#include <cmath>

namespace NS_UTLib {

using namespace N_SignalXml;

namespace {

const QString kDetailTag = QStringLiteral("t_data_detail");
const QString kListTag = QStringLiteral("data_detail_list");

QString itemTag(int index)
{
    return QStringLiteral("item_%1").arg(index);
}

} // namespace

TDataDetail::TDataDetail(EByteOrder order) : m_byteOrder(order) {}

TDataDetail::TDataDetail(TDataDetail const& other) = default;

TDataDetail::TDataDetail(IDataDetail_multiplexer const& source)
    : IDataDetail_multiplexer(source), m_bytePos(source.getBytePos()), m_bitPos(source.getBitPos()),
      m_len(source.getLen()), m_factor(source.getLsb()), m_offset(source.getOffset()),
      m_minActivity(source.getMinActivity()), m_maxActivity(source.getMaxActivity()), m_name(source.getName()),
      m_unit(source.getUnit()), m_comment(source.getComment()), m_byteOrder(source.getByteOrder()),
      m_type(source.getBsNumType())
{
}

TDataDetail& TDataDetail::operator=(TDataDetail const& other) = default;

TDataDetail::~TDataDetail() = default;

void TDataDetail::save(TXmlWriter& writer) const
{
    writer.entry(kDetailTag);
    IDataDetail_multiplexer::save(writer);
    writer.setAttr(QStringLiteral("name"), m_name);
    writer.setAttr(QStringLiteral("byte_pos"), m_bytePos);
    writer.setAttr(QStringLiteral("bit_pos"), m_bitPos);
    writer.setAttr(QStringLiteral("len"), m_len);
    writer.setAttr(QStringLiteral("lsb"), m_factor);
    writer.setAttr(QStringLiteral("offset"), m_offset);
    writer.setAttr(QStringLiteral("min_actv"), m_minActivity);
    writer.setAttr(QStringLiteral("max_actv"), m_maxActivity);
    writer.setAttr(QStringLiteral("unit"), m_unit);
    writer.setAttr(QStringLiteral("comment"), m_comment);
    writer.setAttr(QStringLiteral("byte_order"), int(m_byteOrder));
    writer.setAttr(QStringLiteral("bin_unsigned"), int(m_type));
    writer.exit();
}

void TDataDetail::load(TXmlLoader& loader)
{
    if (!loader.entry(kDetailTag, TXmlLoader::HINT_SILENT))
        return;
    IDataDetail_multiplexer::load(loader);
    m_name = loader.getAttr(QStringLiteral("name"), QString());
    m_unit = loader.getAttr(QStringLiteral("unit"), QString());
    m_comment = loader.getAttr(QStringLiteral("comment"), QString());
    m_bytePos = attrInt(loader, QStringLiteral("byte_pos"), 0);
    m_bitPos = attrInt(loader, QStringLiteral("bit_pos"), 0);
    m_len = attrInt(loader, QStringLiteral("len"), 0);
    m_byteOrder = static_cast<EByteOrder>(attrInt(loader, QStringLiteral("byte_order"), 0));
    m_factor = attrDouble(loader, QStringLiteral("lsb"), 0.0);
    m_offset = attrDouble(loader, QStringLiteral("offset"), 0.0);
    m_minActivity = attrDouble(loader, QStringLiteral("min_actv"), m_minActivity);
    m_maxActivity = attrDouble(loader, QStringLiteral("max_actv"), m_maxActivity);
    m_type = attrBsNumType(loader);
    loader.exit();
}

double TDataDetail::getLsb() const { return m_factor; }
double TDataDetail::getOffset() const { return m_offset; }

int TDataDetail::getLen() const
{
    switch (getBsNumType()) {
    case BS_FLOAT32: return 32;
    case BS_FLOAT64: return 64;
    default: return m_len;
    }
}

int TDataDetail::getBytePos() const { return m_bytePos; }

int TDataDetail::getBitPos() const
{
    return getBsNumType() == BS_FLOAT64 ? 0 : m_bitPos;
}

QString TDataDetail::getName() const { return m_name; }
QString TDataDetail::getUnit() const { return m_unit; }
QString TDataDetail::getComment() const { return m_comment; }
double TDataDetail::getMinActivity() const { return m_minActivity; }
double TDataDetail::getMaxActivity() const { return m_maxActivity; }
EByteOrder TDataDetail::getByteOrder() const { return m_byteOrder; }
EBsNumType TDataDetail::getBsNumType() const { return m_type; }

void TDataDetail::setByteOrder(EByteOrder order) { m_byteOrder = order; }

void TDataDetail::setBytePos(int bytePos)
{
    m_bytePos = qMax(0, bytePos);
}

void TDataDetail::setBitPos(int bitPos)
{
    m_bitPos = getBsNumType() == BS_FLOAT64 ? 0 : qBound(0, bitPos, 7);
}

void TDataDetail::setLen(int len)
{
    switch (getBsNumType()) {
    case BS_FLOAT64: m_len = 64; break;
    case BS_FLOAT32: m_len = 32; break;
    default: m_len = qBound(1, len, 32); break;
    }
}

void TDataDetail::setLsb(double factor)
{
    // A negative factor is a valid scaling (the range runs downward); a zero
    // or non-finite factor cannot be divided back when encoding.
    m_factor = std::isfinite(factor) && factor != 0.0 ? factor : 0.0;
}

void TDataDetail::setOffset(double offset) { m_offset = offset; }
void TDataDetail::setName(QString const& name) { m_name = name; }
void TDataDetail::setUnit(QString const& unit) { m_unit = unit; }
void TDataDetail::setComment(QString const& comment) { m_comment = comment; }

void TDataDetail::setBsNumType(EBsNumType type)
{
    m_type = type;
    setLen(getLen());
    setBitPos(getBitPos());
}

void TDataDetail::setMinActivity(double value) { m_minActivity = value; }
void TDataDetail::setMaxActivity(double value) { m_maxActivity = value; }

QString TDataDetail::limitCheck(TDataDetail const* signal, int totalBits)
{
    const long long bytePos = signal->getBytePos();
    const int bitPos = signal->getBitPos();
    const int len = signal->getLen();
    bool fits;
    if (signal->getByteOrder() == EBO_LSB) {
        fits = bytePos * 8 + bitPos + len <= totalBits;
    } else {
        // A big-endian field starts in its byte position and continues at
        // lower byte indices: the starting byte must lie inside the payload
        // and the field must not run below byte 0.
        const long long usedInFirstByte = qMin(len, 8 - bitPos);
        fits = bytePos * 8 + bitPos + usedInFirstByte <= totalBits && bytePos - signal->getLenBytes() + 1 >= 0;
    }
    if (fits)
        return QString();
    return QStringLiteral("%1%2!")
        .arg(QCoreApplication::translate("NS_UTLib::TDataDetail", "data len is longer than"))
        .arg(totalBits);
}

void TDataDetail::saveAsXml(QList<TDataDetail> const& details, TXmlWriter& writer)
{
    writer.entry(kListTag);
    writer.setAttr(QStringLiteral("count"), details.size());
    for (int i = 0; i < details.size(); ++i) {
        writer.entry(itemTag(i));
        details.at(i).save(writer);
        writer.exit();
    }
    writer.exit();
}

QByteArray TDataDetail::saveAsXml(QList<TDataDetail> const& details)
{
    TXmlWriter writer(QStringLiteral("data_detail_xml"));
    saveAsXml(details, writer);
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

QList<TDataDetail> TDataDetail::loadFrmXml(TXmlLoader& loader)
{
    QList<TDataDetail> details;
    if (!loader.entry(kListTag, TXmlLoader::HINT_SILENT))
        return details;
    const int count = loader.getListCount(QStringLiteral("count"), QStringLiteral("item_"));
    for (int i = 0; i < count; ++i) {
        details.append(TDataDetail(EBO_LSB));
        if (loader.entry(itemTag(i), TXmlLoader::HINT_SILENT)) {
            details.last().load(loader);
            loader.exit();
        }
    }
    loader.exit();
    return details;
}

QList<TDataDetail> TDataDetail::loadFrmXml(QByteArray const& bytes)
{
    TXmlLoader loader(bytes);
    return loadFrmXml(loader);
}

QByteArray TDataDetail::saveToByteArray(TDataDetail const& signal)
{
    TXmlWriter writer(QStringLiteral("TDataDetail"));
    writer.entry(QStringLiteral("detail"));
    signal.save(writer);
    writer.exit();
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

void TDataDetail::loadFrmByteArray(TDataDetail& signal, QByteArray const& bytes)
{
    TXmlLoader loader(bytes);
    if (loader.entry(QStringLiteral("detail"), TXmlLoader::HINT_SILENT)) {
        signal.load(loader);
        loader.exit();
    }
}

} // namespace NS_UTLib
