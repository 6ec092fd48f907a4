/*
 * Keeps a user CAN function's three display flags and turns them into a hint on how its view
 * opens. It saves the flags to and loads them from an XML element named by the caller.
 */
#include <pandrel/usrcanfunction.h>

#include "xmlattr_p.h"

#include <QCoreApplication>

namespace NS_Pandrel {

TDOCInfControl::TDOCInfControl() = default;
TDOCInfControl::~TDOCInfControl() = default;

TQZUserCANFunction::TQZUserCANFunction()
    : autodisplay(false)
    , viewaswnd(true)
    , dosel(false)
{
}

TQZUserCANFunction::~TQZUserCANFunction() = default;

bool TQZUserCANFunction::shouldKeepUsingFunction() const
{
    // Always false for this class.
    return false;
}

bool TQZUserCANFunction::shouldListFunction() const
{
    // Always true for this class.
    return true;
}

QString TQZUserCANFunction::getTextOfVslHintFunction() const
{
    char const* const context = "NS_Pandrel::TQZUserCANFunction";
    // With viewaswnd off the view is a dialog whatever autodisplay says; otherwise autodisplay
    // chooses automatic opening.
    if (!viewaswnd)
        return QCoreApplication::translate(context, "dialog,opne by menu");
    if (autodisplay)
        return QCoreApplication::translate(context, "window,auto open");
    return QCoreApplication::translate(context, "window,opne by menu");
}

void TQZUserCANFunction::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("autodisplay"), autodisplay);
    writer.setAttr(QStringLiteral("viewaswnd"), viewaswnd);
    writer.setAttr(QStringLiteral("dosel"), dosel);
    writer.exit();
}

void TQZUserCANFunction::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    // A missing element leaves all three flags as they were.
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    autodisplay = flagAttr(loader, QStringLiteral("autodisplay"));
    // A missing viewaswnd counts as 1, like the constructor. The other two flags count as false.
    viewaswnd = flagAttr(loader, QStringLiteral("viewaswnd"), QStringLiteral("1"));
    dosel = flagAttr(loader, QStringLiteral("dosel"));
    loader.exit();
}

} // namespace NS_Pandrel
