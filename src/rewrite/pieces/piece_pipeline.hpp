#pragma once

#include <cstddef>
#include <vector>

#include "rewrite/pieces/piece_source.hpp"
#include "rewrite/pieces/worker_pool.hpp"

namespace zormel::rewrite::pieces {

// Reads the pieces into the slots as they come free, hands each to the pool, and hands the
// worked slots to `take` in the file's order until it returns false or the text is used up.
// A Slot has a Piece `piece` and the number `sequence` of the piece it holds.
template <typename Slot, typename Take>
void TakePiecesInOrder(PieceSource& source, std::vector<Slot>& slots, WorkerPool& pool,
                       Take&& take) {
  std::size_t handed_in = 0;
  std::size_t taken = 0;
  for (;;) {
    while (handed_in - taken < slots.size()) {
      Slot& slot = slots[handed_in % slots.size()];
      if (!source.Next(slot.piece)) break;
      slot.sequence = handed_in;
      pool.HandIn(handed_in % slots.size());
      ++handed_in;
    }
    if (taken == handed_in) return;
    pool.WaitFor(taken % slots.size());
    Slot& slot = slots[taken % slots.size()];
    ++taken;
    if (!take(slot)) return;
  }
}

}  // namespace zormel::rewrite::pieces
