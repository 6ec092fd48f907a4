#include <pandrel/usrcanfunction.h>

#include <QCoreApplication>

namespace NS_Pandrel {

TDOCInfControl::TDOCInfControl() = default;
TDOCInfControl::~TDOCInfControl() = default;

TQZUserCANFunction::TQZUserCANFunction()
    : autodisplay(false), viewaswnd(true), dosel(false)
{
}

TQZUserCANFunction::~TQZUserCANFunction() = default;

bool TQZUserCANFunction::shouldKeepUsingFunction() const
{
    return false;
}

bool TQZUserCANFunction::shouldListFunction() const
{
    return true;
}

QString TQZUserCANFunction::getTextOfVslHintFunction() const
{
    char const* const context = "NS_Pandrel::TQZUserCANFunction";
    if (!viewaswnd)
        return QCoreApplication::translate(context, "dialog,opne by menu");
    if (autodisplay)
        return QCoreApplication::translate(context, "window,auto open");
    return QCoreApplication::translate(context, "window,opne by menu");
}

} // namespace NS_Pandrel
