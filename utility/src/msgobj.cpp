/*
 * Gives TPathProvider its out-of-line destructor and a default getTag that returns no tag.
 */
#include <quillon/msgobj.h>

namespace NS_UTLib {

TPathProvider::~TPathProvider() = default;

QString TPathProvider::getTag() const
{
    return QString();
}

} // namespace NS_UTLib
