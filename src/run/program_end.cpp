/*
 * Ends a run on a break, giving the terminal back before any text is written and closing the files
 * before waiting for a key.
 */
#include <ostream>

#include "run/program.hpp"

namespace zormel::run {

void Program::EndOnBreak() {
  ReleaseScreen();
  services_.standard_output << "*Break*" << std::flush;
  HandBackToSystem();
  exit_code_ = kExitBreak;
  finished_ = true;
}

void Program::HandBackToSystem() {
  services_.channels.CloseAll();
  if (!services_.wait_for_any_key) return;
  std::ostream& out = services_.standard_output;
  out << "\r\nHit any key to return to system" << std::flush;
  services_.wait_for_any_key();
  out << "\r\n" << std::flush;
}

void Program::ReleaseScreen() {
  // console_ is made only after terminal_, so it vouches for both.
  if (!console_) return;
  console_->Present();
  terminal_->Restore();
}

}  // namespace zormel::run
