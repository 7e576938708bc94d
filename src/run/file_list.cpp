/*
 * Moves the oldest name of a full list onto a stack and later pops names back in blocks.
 */
#include "run/file_list.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zormel::run {

void CollectName(ProgramState& state, std::string name) {
  auto& list = state.FileList;
  if (state.FileCount < ProgramState::kFileListSize) {
    ++state.FileCount;
    list[static_cast<std::size_t>(state.FileCount)] = std::move(name);
    return;
  }
  // Slot 0 stays unused, so slot 1 holds the oldest name; it is pushed before the shift overwrites
  // it.
  state.NamesAside.Push(list[1]);
  std::move(list.begin() + 2, list.end(), list.begin() + 1);
  list.back() = std::move(name);
}

bool RefillFileList(ProgramState& state) {
  auto& aside = state.NamesAside;
  if (aside.empty()) return false;
  const auto count = std::min<std::size_t>(aside.size(), ProgramState::kFileListSize);
  // Pop gives the latest name first, so slots fill downwards: of M1 and M2 aside, M2 lands in slot
  // 2.
  for (std::size_t i = count; i >= 1; --i) state.FileList[i] = aside.Pop();
  state.FileCount = static_cast<int>(count);
  return true;
}

}  // namespace zormel::run
