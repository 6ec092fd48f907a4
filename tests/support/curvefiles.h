#pragma once

// Curve files of many curves, built at run time: the comma-separated text
// form and the data file (version 6), each of one step, for the tests of
// the bound on curves a file may bring.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

// A text file with `curves` curve columns named "c", each of value 1 at
// time 0.5 s; with the index column and a trailing comma when asked.
inline QByteArray csvOfCurves(int curves, bool indexed = false, bool trailingComma = false)
{
    QByteArray text = indexed ? "---index---,t" : "t";
    text.reserve(4 * curves + 32);
    for (int i = 0; i < curves; ++i)
        text += ",c";
    text += trailingComma ? ",\n" : "\n";
    text += indexed ? "1,0.5" : "0.5";
    for (int i = 0; i < curves; ++i)
        text += ",1";
    return text + '\n';
}

// A data file with `curves` curves of value 2.5 at 1 ms, each with the
// smallest settings document there is: 22 bytes a curve.
inline QByteArray dataFileOfCurves(int curves)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(6) << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<option/>\n") << qint32(1)
        << qint32(curves);
    for (int i = 0; i < curves; ++i)
        out << QByteArray("<a/>") << qint32(1) << 2.5 << quint8(1) << quint8(1);
    out << quint64(1000);
    return bytes;
}
