/*
 * Packs a version into one 32-bit word, a byte each from the low end: major, minor, patch, then a
 * plugin byte whose low three bits flag plugins. The other functions unpack that word into bytes,
 * texts or a number, so their shifts must stay in step with makeAppVerion.
 */
#include <quillon/appversion.h>

#include <QCoreApplication>

namespace NS_UTLib {

unsigned int makeAppVerion(unsigned char major, unsigned char minor, unsigned char patch, unsigned char plugin)
{
    return static_cast<unsigned int>(major) | (static_cast<unsigned int>(minor) << 8) |
           (static_cast<unsigned int>(patch) << 16) | (static_cast<unsigned int>(plugin) << 24);
}

void retvAppVerion(unsigned int word, unsigned char& major, unsigned char& minor, unsigned char& patch,
                   unsigned char& plugin)
{
    major = static_cast<unsigned char>(word & 0xFF);
    minor = static_cast<unsigned char>((word >> 8) & 0xFF);
    patch = static_cast<unsigned char>((word >> 16) & 0xFF);
    plugin = static_cast<unsigned char>(word >> 24);
}

unsigned int getPluginNumber(unsigned int word)
{
    return word >> 24;
}

QString getAppVerOnlyDesc(unsigned int word)
{
    // Minor and patch are joined with no separator: major 2, minor 3, patch 4 gives "2.34".
    return QStringLiteral("%1.%2%3").arg(QString::number(word & 0xFF), QString::number((word >> 8) & 0xFF),
                                         QString::number((word >> 16) & 0xFF));
}

double getAppVerOnlyVal(unsigned int word)
{
    const double major = word & 0xFF;
    const double minor = (word >> 8) & 0xFF;
    const double patch = (word >> 16) & 0xFF;
    // The same example gives 2 + 0.3 + 0.04, about 2.34, matching the text form.
    return (major + minor * 0.1) + patch * 0.01;
}

QString getAppPluginDesc(unsigned int word, QString const& prefix)
{
    static const char* const kNames[] = {
        QT_TRANSLATE_NOOP("NS_UTLib::TMsgBox", "j1939 plugin"),
        QT_TRANSLATE_NOOP("NS_UTLib::TMsgBox", " ios15765 plugin"),
        QT_TRANSLATE_NOOP("NS_UTLib::TMsgBox", "CANOpen plugin"),
    };
    QString text;
    // Bit 24 + n selects kNames[n]; each set bit adds the prefix and then the translated name, so
    // the prefix acts as the separator.
    for (int bit = 0; bit < 3; ++bit) {
        if (word & (1u << (24 + bit)))
            text += prefix + QCoreApplication::translate("NS_UTLib::TMsgBox", kNames[bit]);
    }
    return text;
}

} // namespace NS_UTLib
