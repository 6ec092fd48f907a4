#include <quillon/optassembly.h>

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace NS_UTLib {

namespace {

// The option file keeps Qt 5's binary JSON form, which 5.15 marks deprecated;
// this is the one place that uses it.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
QJsonObject objectFromBinary(QByteArray const& bytes)
{
    return QJsonDocument::fromBinaryData(bytes, QJsonDocument::Validate).object();
}

QByteArray binaryFromObject(QJsonObject const& root)
{
    return QJsonDocument(root).toBinaryData();
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

} // namespace

TOptAssembly::TOptAssembly() = default;
TOptAssembly::~TOptAssembly() = default;

void TOptAssembly::setVal(QString const& group, QString const& key, QVariant const& value)
{
    QJsonObject groupObject = m_root.value(group).toObject();
    groupObject.insert(key, QJsonValue::fromVariant(value));
    m_root.insert(group, groupObject);
}

QVariant TOptAssembly::value(QString const& group, QString const& key, QVariant const& defaultValue) const
{
    const auto groupIt = m_root.constFind(group);
    if (groupIt == m_root.constEnd())
        return defaultValue;
    const QJsonObject groupObject = groupIt.value().toObject();
    const auto keyIt = groupObject.constFind(key);
    if (keyIt == groupObject.constEnd())
        return defaultValue;
    return keyIt.value().toVariant();
}

bool TOptAssembly::open(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_root = objectFromBinary(file.readAll());
    return true;
}

bool TOptAssembly::save(QString const& path) const
{
    // Written to a temporary file and renamed, so a failed write never
    // leaves half an option file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(binaryFromObject(m_root));
    return file.commit();
}

} // namespace NS_UTLib
