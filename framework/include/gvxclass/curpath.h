#pragma once

// The program's current working folder: where the file dialogs report each
// confirmed choice and where callers open their next chooser.

#include <QString>

namespace NS_GvxClass {

class ICurPathKeeper
{
public:
    virtual ~ICurPathKeeper();

    // The folder, always ending with "/".
    virtual QString getCurPath() const = 0;
    // Stores the folder unchanged.
    virtual void setCurPath(QString const& path) = 0;

    // The keeper in charge: the one registered last, else a built-in keeper
    // that holds the folder in memory and starts at the program's folder.
    static ICurPathKeeper* instance();
    // The application object registers itself (and null on destruction, which
    // hands the role back to the built-in keeper).
    static void registerKeeper(ICurPathKeeper* keeper);
};

} // namespace NS_GvxClass
