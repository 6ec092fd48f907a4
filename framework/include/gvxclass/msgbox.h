#pragma once

// Modal message boxes of the framework.
// Placeholder with standard Qt boxes until the framework's frameless boxes
// are in; the interface is theirs.

#include <quillon/msgbox.h>

#include <QString>

class QWidget;

namespace NS_GvxClass {

class TMsgBox
{
public:
    static void message(QString const& text, QWidget* parent);
    static void warning(QString const& text, QWidget* parent);
    static bool confirm(QString const& text, QWidget* parent);
    static NS_UTLib::TMsgBox::ECfmResult confirm(QString const& text, NS_UTLib::TMsgBox::ECfmResult preset,
                                                 QWidget* parent);
};

} // namespace NS_GvxClass
