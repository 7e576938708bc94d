/*
 * Ends the run after a break: the terminal is given back before "*Break*" is written, and the
 * files are closed before the wait for a key, which may be long.
 */
#include <ostream>

#include "run/program.hpp"

namespace zormel::run {

void Program::EndOnBreak() {
  face_->GiveBack();
  services_.standard_output << "*Break*" << std::flush;
  HandBackToSystem();
  exit_code_ = kExitBreak;
  finished_ = true;
}

void Program::HandBackToSystem() {
  rewrite_.GiveUpLookAhead();
  services_.channels.CloseAll();
  if (!services_.wait_for_any_key) return;
  std::ostream& out = services_.standard_output;
  out << "\r\nHit any key to return to system" << std::flush;
  services_.wait_for_any_key();
  out << "\r\n" << std::flush;
}

}  // namespace zormel::run
