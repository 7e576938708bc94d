#pragma once

#include <chrono>

namespace zormel::rewrite {

// How long a run waits for another run of the program to leave a directory. Real menu files take
// milliseconds; a menu file of 128 MiB takes under a second.
inline constexpr std::chrono::milliseconds kLockPatience = std::chrono::seconds(10);

}  // namespace zormel::rewrite
