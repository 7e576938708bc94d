#pragma once

#include <cstdint>
#include <string>

namespace zormel::run {

// A number as the reports write it: a sign character (a blank for 0 and above, "-" below), the
// digits, one blank. 61 gives " 61 ".
std::string NumberForm(std::int32_t number);

}  // namespace zormel::run
