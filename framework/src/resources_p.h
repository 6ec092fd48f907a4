#pragma once

namespace NS_GvxClass {

// Pulls the framework's resource set (style sheets, menu icons, button
// masks) into the program. The framework is a static library, so nothing
// registers it unless some code asks for it by name; calling this more than
// once does no harm.
void initFrameworkResources();

} // namespace NS_GvxClass
