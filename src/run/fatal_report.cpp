/*
 * Formats an error number and a step label into one message string.
 */
#include "run/fatal_report.hpp"

#include <cstdio>

namespace zormel::run {

std::string FatalReportText(dos::ErrorNumber error_number, std::int32_t label) {
  char address[10];
  // Label 100 with error 5 gives 0064:0005; the masks keep nine characters and the null within the
  // buffer.
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(label) & 0xFFFFu,
                static_cast<unsigned>(error_number) & 0xFFFFu);
  std::string text = "\r\n";
  text += dos::ErrorText(error_number);
  text += " in line " + std::to_string(label) + " of module ZORMEL   at address ";
  text += address;
  text += "\r\n";
  return text;
}

}  // namespace zormel::run
