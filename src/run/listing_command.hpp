#pragma once

#include <functional>
#include <string>

namespace zormel::run {

// Starts the command interpreter with the two arguments "/C" and "DIR *.* > PELTOX.WRK", without
// a shell in between, and waits for it to end; its exit status is not looked at. A name without a
// slash is looked for in the absolute directories of PATH, never in the current directory; a name
// with one is used as it is. The interpreter reads from and writes to /dev/null, so it can neither
// take the dialogue's keys nor write over its screen. It runs in a process group of its own, which
// SIGINT, SIGTERM, SIGHUP and SIGQUIT kill before they take their course here (unless this program
// ignores them). `while_waiting` is called every few tens of milliseconds until the interpreter
// ends; what it throws kills the interpreter's group and goes on once the interpreter is reaped.
// Error 7 when there is not memory enough to start it, 5 when it cannot be started otherwise (not
// found, not executable).
void RunListingCommand(const std::string& interpreter, const std::function<void()>& while_waiting);

}  // namespace zormel::run
