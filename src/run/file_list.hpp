#pragma once

#include <string>

#include "run/program_state.hpp"

// FileList holds at most 64 names, and an All run takes them from the last collected to the first.
// A listing with more names keeps the earlier ones aside, so that every name is still worked on
// once and in the reverse order of the whole listing: FileList always holds the latest names not
// yet taken, NamesAside the ones before them.
namespace zormel::run {

// Adds the name of the next listing line: FileList(FileCount) after FileCount grew by one, or,
// once FileList is full, as its last entry while its first goes aside.
void CollectName(ProgramState& state, std::string name);

// When FileList has run out: moves the last names set aside (up to 64, in their order) into it
// and sets FileCount to their number. False when none are left.
bool RefillFileList(ProgramState& state);

}  // namespace zormel::run
