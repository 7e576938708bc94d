/*
 * Scans terminal output for SGR sequences and flattens their parameters into one list, which the
 * colour search walks in order.
 */
#include "support/sgr_parameters.hpp"

#include <algorithm>
#include <string>

namespace zormel::testing {

std::vector<int> SgrParameters(std::string_view bytes) {
  std::vector<int> parameters;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    // Other sequences, such as ESC [ 2 J, are passed over, as is one cut off by the end of the
    // bytes.
    if (end == std::string_view::npos || bytes[end] != 'm') continue;
    std::string_view list = bytes.substr(at + 2, end - at - 2);
    // The body runs at least once, so a bare ESC [ m yields 0; 1;;31 yields 1, 0, 31.
    do {
      const std::size_t semicolon = std::min(list.find(';'), list.size());
      parameters.push_back(semicolon == 0 ? 0 : std::stoi(std::string(list.substr(0, semicolon))));
      list.remove_prefix(std::min(semicolon + 1, list.size()));
    } while (!list.empty());
  }
  return parameters;
}

int FirstColourParameter(std::string_view bytes) {
  for (const int parameter : SgrParameters(bytes)) {
    if ((parameter >= 30 && parameter <= 49) || (parameter >= 90 && parameter <= 107)) {
      return parameter;
    }
  }
  return 0;
}

}  // namespace zormel::testing
