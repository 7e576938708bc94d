#include "cli/diff_in_pieces.hpp"

#include <exception>
#include <new>
#include <optional>
#include <vector>

#include "cli/piece_hunks.hpp"
#include "cli/seams_ahead.hpp"
#include "rewrite/pieces/worker_pool.hpp"

namespace zormel::cli {
namespace {

// Pieces in hand beside the one each helper works on: the one being written out and one more
// that lets a helper the system holds up fall behind without stopping the others.
constexpr std::size_t kSlotsBeyondHelpers = 2;
// A piece this many times larger than planned, cut only where a very long line ends, is paired
// by the thread that writes, which keeps no piece's text whole.
constexpr std::uint64_t kLargestPiece = 8;

struct DiffSlot {
  DiffSlot(const DiffSide& menu_file, const DiffSide& rewrite)
      : before(menu_file.fd, menu_file.what, kPieceWindowSize),
        after(rewrite.fd, rewrite.what, kPieceWindowSize) {}

  FileWindow before;
  FileWindow after;
  Seam start;
  Seam end;
  // Paired by the thread that writes, far larger than planned (see kLargestPiece).
  bool here = false;
  // Its helper found no memory for its text: paired by the thread that writes after all.
  bool out_of_memory = false;
  PieceHunks hunks;
  // What the helper's reads threw, thrown again by the thread that writes.
  std::exception_ptr failure;
};

bool TooLarge(const Seam& start, const Seam& end, std::uint64_t piece_size) {
  const std::uint64_t largest = kLargestPiece * piece_size;
  return end.before_offset - start.before_offset > largest ||
         end.after_offset - start.after_offset > largest;
}

}  // namespace

Seam WriteHunksInPieces(const DiffSide& menu_file, const DiffSide& rewrite,
                        const rewrite::pieces::PiecePlan& plan, bool colour,
                        HunkWriter<DiffOutput>& writer) {
  // Pieces only save time: without memory for them the one walk does it all.
  std::vector<DiffSlot> slots;
  std::optional<rewrite::pieces::WorkerPool> pool;
  std::optional<SeamsAhead> seams;
  try {
    const std::size_t slot_count = plan.threads + kSlotsBeyondHelpers;
    slots.reserve(slot_count);
    for (std::size_t i = 0; i < slot_count; ++i) slots.emplace_back(menu_file, rewrite);
    pool.emplace(plan.threads, slots.size(), [&](std::size_t index) {
      DiffSlot& slot = slots[index];
      try {
        slot.hunks.Make(slot.before, slot.after, slot.start, slot.end, colour);
      } catch (const std::bad_alloc&) {
        slot.out_of_memory = true;
      } catch (...) {
        slot.failure = std::current_exception();
      }
    });
    if (pool->thread_count() == 0) return {};
    seams.emplace(menu_file, rewrite, plan.piece_size);
  } catch (const std::bad_alloc&) {
    return {};
  }

  Seam next;
  bool more = true;
  std::size_t handed_in = 0;
  std::size_t taken = 0;
  for (;;) {
    while (more && handed_in - taken < slots.size()) {
      const std::optional<Seam> end = seams->Next();
      if (!end) {
        more = false;
        break;
      }
      DiffSlot& slot = slots[handed_in % slots.size()];
      slot.start = next;
      slot.end = *end;
      slot.here = TooLarge(next, *end, plan.piece_size);
      slot.out_of_memory = false;
      slot.failure = nullptr;
      if (!slot.here) pool->HandIn(handed_in % slots.size());
      next = *end;
      ++handed_in;
    }
    if (taken == handed_in) return next;
    DiffSlot& slot = slots[taken % slots.size()];
    if (!slot.here) pool->WaitFor(taken % slots.size());
    if (slot.failure) std::rethrow_exception(slot.failure);
    if (slot.here || slot.out_of_memory) {
      writer.Walk(slot.start, slot.end);
    } else {
      slot.hunks.Replay(writer);
    }
    ++taken;
  }
}

}  // namespace zormel::cli
