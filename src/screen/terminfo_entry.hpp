#pragma once

#include <memory>
#include <string>

struct term;  // terminfo's TERMINAL

namespace zormel::screen {

// One terminal's terminfo entry, loaded once and kept: its strings and numbers, and tputs to
// carry out the padding of what is written to it. The library works on one current entry;
// every call makes this one current.
class TerminfoEntry {
 public:
  // The entry of terminal type `name` (TERM) for the terminal on `fd`; nullptr when terminfo
  // has none, or `name` is empty.
  static std::shared_ptr<const TerminfoEntry> Load(const std::string& name, int fd);

  ~TerminfoEntry();
  TerminfoEntry(const TerminfoEntry&) = delete;
  TerminfoEntry& operator=(const TerminfoEntry&) = delete;

  // A string capability as terminfo holds it, parameters and padding unexpanded; "" when the
  // entry has none.
  std::string String(const char* name) const;
  // A numeric capability; -1 when the entry has none.
  int Number(const char* name) const;
  // The bytes that write `expanded` (a string with its parameters filled in): its padding
  // carried out as tputs does, with pad characters or not at all, never as "$<...>" text.
  std::string Padded(const std::string& expanded) const;

 private:
  explicit TerminfoEntry(term* entry) : entry_(entry) {}
  void MakeCurrent() const;

  term* entry_;
};

}  // namespace zormel::screen
