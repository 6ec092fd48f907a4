#pragma once

// Builders of the cell parsers' syntax trees, called by the scanners. Each
// makes one node, sets its owner, hands it to the parser (which frees it
// with the run), fills it and calls its init last. Hidden inside the library: the
// other parser libraries have builders of the same names.

#include <orvasco/cellast.h>

namespace NS_Orvasco {
namespace N_CellBuild {

// An empty text.
TAstCstring* newAstCstring(int row, int col, TUnifyControl* front);
// Number nodes with sign 1 and the value of the token's text.
TAstNumI64* newAstNumI64(int row, int col, char const* text, TUnifyControl* front);
TAstNumF64* newAstNumF64(int row, int col, char const* text, TUnifyControl* front);
TAst_unusing* newAst_unusing(TAst const* node, TUnifyControl* front);
void appendToCstring(char character, TAstCstring* node, TUnifyControl* front);
void setAstNumMinus(TAstNumVal* node, TUnifyControl* front);

} // namespace N_CellBuild
} // namespace NS_Orvasco
