#pragma once

#include <cstdint>
#include <string>

#include "dos/error_number.hpp"

namespace zormel::run {

// The runtime's last word on a failure it could not trap, as it writes it to standard output:
// CR LF, the error's text, " in line ", the label, " of module ZORMEL   at address ", the place
// as four hexadecimal digits, ":" and four more, CR LF. The place is the step label and the
// error number, which together name the failing operation.
std::string FatalReportText(dos::ErrorNumber error_number, std::int32_t label);

}  // namespace zormel::run
