#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zormel::run {

// The work list an All run reads its menu files from: a directory listing of the current
// directory.
inline constexpr std::string_view kWorkListName = "PELTOX.WRK";

// The name a work list line gives: the text in front of the first "MDF" (upper case exactly) that
// begins at column 10 or later, without blanks at its ends. A menu file's line has its stem in
// columns 1 to 8 and "MDF" in 10 to 12. Nullopt when the line has no such "MDF". Fails in no way.
std::optional<std::string> ListedMenuName(std::string_view line);

}  // namespace zormel::run
