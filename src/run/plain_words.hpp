#pragma once

#include <ostream>
#include <string_view>

namespace zormel::run {

// The line in plain words that follows a report line: "zormel: MENU.MDF: line 12: a title
// longer than 70 characters (74)".
void SayInPlainWords(std::ostream& out, std::string_view words);

}  // namespace zormel::run
