#pragma once

namespace zormel::screen {

// Waits for one key on the terminal `fd`, without echoing it: a short moment first, then every
// key typed in advance is discarded. The terminal's modes are as before afterwards.
void WaitForOneKey(int fd);

}  // namespace zormel::screen
