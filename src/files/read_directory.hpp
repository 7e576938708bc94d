#pragma once

#include <functional>
#include <string_view>

namespace zormel::files {

// Hands the name of every entry of the directory (a handle on it, AT_FDCWD for the current one),
// "." and ".." included, to `each`, in the order the system gives them. The errors of opening
// the directory as opening for reading, those of reading it as reading.
void ReadDirectory(int directory, const std::function<void(std::string_view)>& each);

}  // namespace zormel::files
