#include "rewrite/pieces/measure_in_pieces.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "rewrite/menu_lines.hpp"
#include "rewrite/pieces/piece_lines.hpp"
#include "rewrite/pieces/piece_pipeline.hpp"

namespace zormel::rewrite::pieces {
namespace {

struct MeasureSlot {
  Piece piece;
  std::size_t sequence = 0;
  // The piece's own menus: entry 0 for the selections before its first title.
  MenuTable measured;
  int lines = 0;
  // Pass 1 ends in this piece: a "#" line or a Ctrl-Z.
  bool pass_ends = false;
  // Where a line the helper could not take starts; the rest is read in the file's order.
  std::optional<std::size_t> left_at;
};

void MeasurePiece(MeasureSlot& slot) noexcept {
  slot.measured.Clear();
  slot.lines = 0;
  slot.pass_ends = false;
  slot.left_at.reset();
  PieceLines lines(slot.piece);
  std::size_t start = lines.position();
  try {
    while (!lines.AtEnd()) {
      lines.PassPlainLines(kMeasuredLines, slot.lines);
      start = lines.position();
      if (lines.AtEnd()) break;
      const bool goes_on = MeasureLine(lines.Next(), slot.measured);
      ++slot.lines;
      start = lines.position();
      if (!goes_on) {
        slot.pass_ends = true;
        return;
      }
    }
    slot.pass_ends = lines.ended();
  } catch (...) {
    // Its failure, if it is one, comes when the line is read again in order.
    slot.left_at = start;
  }
}

void AddMeasured(const MenuTable& measured, MenuTable& menus) {
  auto& widths = menus.MenuWidth;
  std::int16_t& open = widths[static_cast<std::size_t>(menus.pass1_MenuIndex)];
  open = std::max(open, measured.MenuWidth[0]);
  for (int title = 1; title <= measured.pass1_MenuIndex; ++title) {
    const auto index = static_cast<std::size_t>(++menus.pass1_MenuIndex);
    if (widths.size() <= index) widths.resize(index + 1, 0);
    widths[index] = std::max(widths[index], measured.MenuWidth[static_cast<std::size_t>(title)]);
  }
}

// Reads the rest of a piece line by line; false when pass 1 ends in it.
bool MeasureRest(const Piece& piece, std::size_t from, MenuTable& menus,
                 files::TextReader& menu_file) {
  PieceLines lines(piece, from);
  while (!lines.AtEnd()) {
    const std::string_view line = lines.Next();
    menu_file.CountLinesRead(1);
    if (!MeasureLine(line, menus)) return false;
  }
  return !lines.ended();
}

}  // namespace

bool MeasureMenusInPieces(MenuTable& menus, files::TextReader& menu_file, const PiecePlan& plan) {
  if (plan.threads == 0) return false;
  std::vector<MeasureSlot> slots;
  try {
    slots.resize(plan.window());
    for (MeasureSlot& slot : slots) slot.piece.bytes.reserve(plan.piece_size + kCarriedLineRoom);
  } catch (const std::bad_alloc&) {
    return false;  // the pass goes line by line, in less memory
  }
  WorkerPool pool(plan.threads, slots.size(),
                  [&slots](std::size_t slot) { MeasurePiece(slots[slot]); });
  if (pool.thread_count() == 0) return false;
  PieceSource source(menu_file, plan.piece_size);
  TakePiecesInOrder(source, slots, pool, [&](const MeasureSlot& slot) {
    menu_file.CountLinesRead(slot.lines);
    AddMeasured(slot.measured, menus);
    if (slot.left_at) return MeasureRest(slot.piece, *slot.left_at, menus, menu_file);
    return !slot.pass_ends;
  });
  return true;
}

}  // namespace zormel::rewrite::pieces
