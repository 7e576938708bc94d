#pragma once

#include <string>
#include <string_view>

namespace zormel::cli {

// A unified diff of the text `before` against `after`, both under `name` in its headers, with
// three lines of context; empty when the two are the same. Lines are split after each line feed
// only, as patch splits them, so that carriage returns stay inside their lines and
// `patch --binary` turns `before` into `after` byte for byte. With `colour`, the headers, hunk
// lines, removed and added lines are marked with ANSI colours for a terminal.
std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                        bool colour);

}  // namespace zormel::cli
