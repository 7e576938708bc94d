#pragma once

#include <string_view>
#include <vector>

namespace zormel::testing {

// The parameters of every SGR sequence (ESC [ ... m) in the bytes, an empty one as 0.
std::vector<int> SgrParameters(std::string_view bytes);

// The first parameter that sets a colour (30-49, 90-107: foreground, background, 256-colour
// and 24-bit forms alike), or 0 when the bytes set none.
int FirstColourParameter(std::string_view bytes);

}  // namespace zormel::testing
