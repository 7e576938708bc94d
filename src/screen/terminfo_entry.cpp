#include "screen/terminfo_entry.hpp"

// Only the declarations: curses' macros would clash with our names.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace zormel::screen {
namespace {

// tputs hands its bytes to a plain function, one at a time; they go to the string of the call
// under way.
thread_local std::string* t_padded_bytes = nullptr;

int KeepByte(int byte) {
  t_padded_bytes->push_back(static_cast<char>(byte));
  return byte;
}

}  // namespace

std::shared_ptr<const TerminfoEntry> TerminfoEntry::Load(const std::string& name, int fd) {
  if (name.empty()) return nullptr;
  TERMINAL* previous = cur_term;
  int error = 0;
  // setupterm leaves the new entry current, and leaves the previous one to us.
  if (setupterm(name.c_str(), fd, &error) != OK) {
    set_curterm(previous);
    return nullptr;
  }
  return std::shared_ptr<const TerminfoEntry>(new TerminfoEntry(cur_term));
}

TerminfoEntry::~TerminfoEntry() { del_curterm(entry_); }

void TerminfoEntry::MakeCurrent() const {
  if (cur_term != entry_) set_curterm(entry_);
}

std::string TerminfoEntry::String(const char* name) const {
  MakeCurrent();
  const char* value = tigetstr(name);
  // terminfo answers (char*)-1 for a name that is not a string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr): that sentinel is the library's, not ours.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

int TerminfoEntry::Number(const char* name) const {
  MakeCurrent();
  const int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

std::string TerminfoEntry::Padded(const std::string& expanded) const {
  if (expanded.empty()) return {};
  MakeCurrent();
  std::string bytes;
  t_padded_bytes = &bytes;
  tputs(expanded.c_str(), 1, KeepByte);
  t_padded_bytes = nullptr;
  return bytes;
}

}  // namespace zormel::screen
