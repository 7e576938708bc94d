#pragma once

namespace zormel::files {

// Whether two open regular files hold the same bytes, read from their starts in blocks, so that
// a file of any size costs two blocks of memory. False when either cannot be read to its end.
bool SameBytes(int one, int other);

}  // namespace zormel::files
