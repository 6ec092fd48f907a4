/*
 * Helpers for hex entry text. One builds input masks of two-digit groups joined by underscores,
 * one groups plain text the same way, and the other two convert between hex text and bytes.
 */
#include <bexwall/hexedit.h>

#include <quillon/conversions.h>

#include <QStringList>

namespace NS_CANDriver {

QString RHexEdit::getInputMask(int digits)
{
    QStringList groups;
    // An odd count puts a single digit first. For example, 5 gives "H_HH_HH", while 0 or a
    // negative count gives an empty mask.
    if (digits > 0 && digits % 2 != 0)
        groups.append(QStringLiteral("H"));
    for (int i = 0; i < digits / 2; ++i)
        groups.append(QStringLiteral("HH"));
    return groups.join(QLatin1Char('_'));
}

QByteArray RHexEdit::text2Bytes(QString const& text)
{
    return NS_UTLib::hexText2ByteArray(text);
}

QString RHexEdit::bytes2Text(QByteArray const& bytes)
{
    return NS_UTLib::byteArray2HexText(QString(), bytes);
}

QString RHexEdit::fmtTextData(QString const& text)
{
    QStringList groups;
    // An odd length leaves one character in the last group. For example, "ABC" gives "AB_C".
    for (int i = 0; i < text.size(); i += 2)
        groups.append(text.mid(i, 2));
    return groups.join(QLatin1Char('_'));
}

} // namespace NS_CANDriver
