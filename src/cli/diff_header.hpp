#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace zormel::cli {

// A file's name and time as the header lines of `diff -u` give them, so that patch finds the
// file by its name: the name, in double quotes with C escapes when it holds a blank, a control
// character, a double quote or a backslash, then a TAB and the local time of its last change.
std::string HeaderLabel(std::string_view name, const timespec& modified);

}  // namespace zormel::cli
