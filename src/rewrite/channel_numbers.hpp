#pragma once

namespace zormel::rewrite {

// The menu file (both passes) and the backup probe are read on channel 1; the work file is
// written on channel 2.
inline constexpr int kReadChannel = 1;
inline constexpr int kWriteChannel = 2;

}  // namespace zormel::rewrite
