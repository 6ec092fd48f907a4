#pragma once

// The interpreter that interop tests run the independent tools with:
// Debian's own first, since Debian's python3-can, python3-canmatrix and
// python3-openpyxl install their modules there, not in another python3
// that may stand first on PATH. Empty when there is none.

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

inline QString python()
{
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}
