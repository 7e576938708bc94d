#pragma once

namespace zormel::screen {

// Waits for one key on the terminal `fd`, without echoing it: a short moment first, then every
// key typed in advance is discarded. Ctrl+C counts as a key. The terminal's modes are as before
// afterwards, also when SIGTERM, SIGHUP or a crash signal ends the program during the wait.
// Returns at once when `fd` is no terminal.
void WaitForOneKey(int fd);

}  // namespace zormel::screen
