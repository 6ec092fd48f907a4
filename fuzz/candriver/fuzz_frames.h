#pragma once

// What the communication-core fuzz targets share: a quiet message log, an
// application object for the code that posts events, and a reader that
// turns the fuzzer's bytes into a stream of received frames.
//
// Each frame takes 12 bytes: a selector byte (bits 0-1 pick PF 0xEC, 0xEB,
// the answer identifier of the code under test or any PF; bit 2 the
// channel; bit 3 transmitted instead of received; bit 4 a standard frame;
// bits 5-7 the data length, 8 when 0), source address, destination address,
// a time step in 10 ms units, then the 8 data bytes. Whatever remains short
// of a frame ends the stream.

#include <pandrel/bscanrawpack.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

inline void fuzzQuietMessages(QtMsgType, QMessageLogContext const&, QString const&) {}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(fuzzQuietMessages);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

class TFrameStream
{
public:
    static constexpr size_t FrameBytes = 12;

    TFrameStream(const uint8_t* data, size_t size, unsigned int ownPf = 0xDA)
        : m_data(data)
        , m_size(size)
        , m_ownPf(ownPf)
    {
    }

    bool next(NS_Pandrel::TBscanRawpack* frame)
    {
        if (m_size - m_at < FrameBytes)
            return false;
        const uint8_t* f = m_data + m_at;
        m_at += FrameBytes;
        static const unsigned int pfs[3] = {0xEC, 0xEB, 0};
        const unsigned int pf = (f[0] & 3) == 2 ? m_ownPf : (f[0] & 3) == 3 ? unsigned(f[3] ^ f[1]) : pfs[f[0] & 3];
        frame->extended = (f[0] & 0x10) == 0;
        frame->id = frame->extended ? (0x18000000u | pf << 16 | unsigned(f[2]) << 8 | f[1])
                                    : ((unsigned(f[1]) << 3 | f[2]) & 0x7FFu);
        frame->channel = quint8((f[0] >> 2) & 1);
        frame->direction = (f[0] & 8) ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
        const int dlc = (f[0] >> 5) == 0 ? 8 : (f[0] >> 5);
        frame->data = NS_Pandrel::TCANBytes(f + 4, dlc);
        frame->dlc = dlc;
        m_time += qint64(f[3]) * 10000; // microseconds, steps of up to 2.55 s
        frame->timestamp = m_time;
        return true;
    }

    // The bytes after the frames read so far.
    const uint8_t* rest() const { return m_data + m_at; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    qint64 m_time = 0;
    unsigned int m_ownPf;
};
