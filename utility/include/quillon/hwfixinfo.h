#pragma once

// Fixed facts of each adapter model, selected by its hardware type code:
// where the boot loader, the application and their fix-info records lie in
// the adapter's flash, how long they may be, the size of the packages they
// are written in and the clock of the CAN controller. Codes without values
// give 0.
//
// THwFixinfo also holds one fix-info record: the 32 bytes the firmware
// update writes into flash beside each image (all fields least significant
// byte first):
//   0  hardware type (bit 31 set for a boot loader's record)
//   4  word carried unchanged      8  word carried unchanged
//   12 version word of the image   16 byte length of the image
//   20 date word                   24, 26 16-bit words carried unchanged
//   28 word carried unchanged
//
// The date word packs year - 2010 (bits 0-7), month (8-11), day (12-16),
// hour (19-23) and minute (24-31).

#include <quillon/quillon_global.h>
#include <quillon/signaldef.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace NS_UTLib {

class QUILLON_EXPORT THwFixinfo
{
public:
    THwFixinfo();
    ~THwFixinfo();

    static unsigned int addrAtFlashOfBootloader(unsigned int hwType);
    static unsigned int byteLengthOfBootloader(unsigned int hwType);
    static unsigned int maxByteLengthOfBootloader(unsigned int hwType);
    static unsigned int addrAtFlashOfFixinfoBootloader(unsigned int hwType);
    static unsigned int addrAtFlashOfApplication(unsigned int hwType);
    static unsigned int maxByteLengthOfApplication(unsigned int hwType);
    static unsigned int addrAtFlashOfFixinfoApplication(unsigned int hwType);
    // The word the firmware update clears before it reboots the adapter.
    static unsigned int addrAtFlashOfReproflag(unsigned int hwType);
    static unsigned int byteLengthOfEachProgPackage(unsigned int hwType);
    static unsigned int addrAtFlashOfOEMDevfixinfo(unsigned int hwType);
    static unsigned int byteLengthOfOEMDevfixinfo(unsigned int hwType);
    // In Hz.
    static unsigned int foscOfCANController(unsigned int hwType);
    // 32.
    static unsigned int infoByteLength();

    // The record of an application (flag true) or of a boot loader.
    QByteArray assembly(bool isApplication) const;
    // Reads the first 32 bytes; `isApplication` (may be null) tells whose
    // record it was. Fewer than 32 bytes leave everything unchanged.
    void disassembly(bool* isApplication, QVector<unsigned char> const& record);

    unsigned int getHwType() const;
    void setHwType(unsigned int hwType);
    unsigned int getVersion() const;
    void setVersion(unsigned int version);
    unsigned int getByteLength() const;
    void setByteLength(unsigned int byteLength);
    unsigned int getDate() const;
    void setDate(unsigned int date);
    // The words carried unchanged, named by their offset in the record.
    unsigned int getWord4() const;
    void setWord4(unsigned int word);
    unsigned int getWord8() const;
    void setWord8(unsigned int word);
    unsigned short getHalf24() const;
    void setHalf24(unsigned short half);
    unsigned short getHalf26() const;
    void setHalf26(unsigned short half);
    unsigned int getWord28() const;
    void setWord28(unsigned int word);

private:
    unsigned int m_hwType = 0;
    unsigned int m_word8 = 0;
    unsigned int m_version = 0;
    unsigned int m_byteLength = 0;
    unsigned int m_date = 0;
    unsigned int m_word4 = 0;
    unsigned short m_half24 = 0;
    unsigned short m_half26 = 0;
    unsigned int m_word28 = 0;
};

// The date word's five fields as signals.
class QUILLON_EXPORT TDateTimeDescription
{
public:
    TDateTimeDescription();
    ~TDateTimeDescription();

    // Years outside 2010..2265 are clamped into the field.
    unsigned int format(QDateTime const& dateTime) const;
    // "2021Y.3M.15D,14H.5M".
    QString desc(unsigned int word) const;

private:
    TDataDetail m_year;
    TDataDetail m_month;
    TDataDetail m_day;
    TDataDetail m_hour;
    TDataDetail m_minute;
};

// The date word of an image stamped at `dateTime`.
QUILLON_EXPORT unsigned int formatDateOfApplication(QDateTime const& dateTime);
QUILLON_EXPORT QString getDateDescOfApplication(unsigned int word);

} // namespace NS_UTLib
