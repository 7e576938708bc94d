#include "rewrite/pieces/write_in_pieces.hpp"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "dos/failure.hpp"
#include "rewrite/pieces/line_buffer.hpp"
#include "rewrite/pieces/piece_lines.hpp"
#include "rewrite/pieces/piece_pipeline.hpp"
#include "rewrite/pieces/running_counts.hpp"

namespace zormel::rewrite::pieces {
namespace {

struct WriteSlot {
  Piece piece;
  std::size_t sequence = 0;
  // The titles of the pieces before this one.
  int titles_before = 0;
  LineBuffer lines_made;
  int lines = 0;
  // The titles counted once the lines made are.
  int menu_index = 0;
  // A Ctrl-Z ends the text in this piece.
  bool text_ends = false;
  // Where a line the helper could not make starts; the rest is made in the file's order.
  std::optional<std::size_t> left_at;
};

constexpr files::LineKinds kTitles("%");

int TitlesIn(const Piece& piece) noexcept {
  int titles = 0;
  try {
    PieceLines lines(piece);
    int passed = 0;
    while (!lines.AtEnd()) {
      lines.PassPlainLines(kTitles, passed);
      if (lines.AtEnd()) break;
      const std::string_view line = lines.Next();
      titles += !line.empty() && line.front() == '%' ? 1 : 0;
    }
  } catch (...) {
    // The text ends with that line's failure; no piece behind it is written.
  }
  return titles;
}

// Slots with their memory taken up front, so that a pass that lacks it is never begun.
// The lines made of a menu file are a third longer than it, titles centred and selections
// filled out; more than that takes more memory as it comes.
std::vector<WriteSlot> SlotsFor(const PiecePlan& plan) {
  std::vector<WriteSlot> slots(plan.window());
  for (WriteSlot& slot : slots) {
    slot.piece.bytes.reserve(plan.piece_size + kCarriedLineRoom);
    slot.lines_made.Reserve(plan.piece_size + plan.piece_size / 2);
  }
  return slots;
}

class PiecesOfWorkFile {
 public:
  PiecesOfWorkFile(files::TextReader& menu_file, files::TextWriter& work_file, MenuTable& menus,
                   const RoutineCaller& call_routine, const PiecePlan& plan)
      : menu_file_(menu_file),
        work_file_(work_file),
        menus_(menus),
        call_routine_(call_routine),
        first_title_(menus.pass2_MenuIndex),
        // A piece's lines may grow, a centred title most; beyond this much the rest of the piece
        // is made in order, so that no slot holds much more than its piece.
        most_made_(2 * plan.piece_size),
        slots_(SlotsFor(plan)),
        titles_(slots_.size()),
        pool_(plan.threads, slots_.size(), [this](std::size_t slot) { MakeLines(slots_[slot]); }) {}
  // Helpers waiting for the titles before their piece are let go before they are joined.
  ~PiecesOfWorkFile() { titles_.Stop(); }

  bool started() const { return pool_.thread_count() > 0; }

  void Run(std::size_t piece_size) {
    PieceSource source(menu_file_, piece_size);
    TakePiecesInOrder(source, slots_, pool_, [this](const WriteSlot& slot) { return Take(slot); });
  }

 private:
  void MakeLines(WriteSlot& slot) noexcept;
  bool Take(const WriteSlot& slot);
  void WriteMade(const WriteSlot& slot);
  [[noreturn]] void FailInLine(const WriteSlot& slot, std::size_t line);
  bool WriteRest(const Piece& piece, std::size_t from);

  files::TextReader& menu_file_;
  files::TextWriter& work_file_;
  MenuTable& menus_;
  const RoutineCaller& call_routine_;
  const int first_title_;
  const std::size_t most_made_;
  std::vector<WriteSlot> slots_;
  RunningCounts titles_;
  // Declared last: its helpers are joined before what they work on goes.
  WorkerPool pool_;
};

void PiecesOfWorkFile::MakeLines(WriteSlot& slot) noexcept {
  slot.lines_made.Clear();
  slot.lines = 0;
  slot.text_ends = false;
  slot.left_at = 0;
  titles_.Tell(slot.sequence, TitlesIn(slot.piece));
  const std::optional<int> titles_before = titles_.WaitForSumBefore(slot.sequence);
  if (!titles_before) return;
  slot.titles_before = *titles_before;
  slot.menu_index = first_title_ + slot.titles_before;
  PieceLines lines(slot.piece);
  std::size_t start = lines.position();
  try {
    FormatCall call;
    while (!lines.AtEnd()) {
      int copied = 0;
      slot.lines_made.WriteLines(lines.PassPlainLines(kFormattedLines, copied));
      slot.lines += copied;
      start = lines.position();
      if (lines.AtEnd()) break;
      const std::string_view line = lines.Next();
      int index = slot.menu_index;
      if (FormatCallFor(line, menus_, index, call)) {
        FormatMenuLine(call.kind, call.text, call.width, call.mode, call.limit, slot.lines_made);
      } else {
        slot.lines_made.WriteTextLine(line);
      }
      slot.menu_index = index;
      ++slot.lines;
      start = lines.position();
      if (slot.lines_made.size() > most_made_) {
        slot.left_at = start;
        return;
      }
    }
    slot.text_ends = lines.ended();
    slot.left_at.reset();
  } catch (...) {
    // Its failure, if it is one, comes when the line is made again in order.
    slot.left_at = start;
  }
}

bool PiecesOfWorkFile::Take(const WriteSlot& slot) {
  WriteMade(slot);
  menu_file_.CountLinesRead(slot.lines);
  menus_.pass2_MenuIndex = slot.menu_index;
  if (slot.left_at) return WriteRest(slot.piece, *slot.left_at);
  return !slot.text_ends;
}

void PiecesOfWorkFile::WriteMade(const WriteSlot& slot) {
  work_file_.WriteLines(slot.lines_made.text(), [&](std::size_t line) { FailInLine(slot, line); });
}

void PiecesOfWorkFile::FailInLine(const WriteSlot& slot, std::size_t line) {
  const std::exception_ptr failure = std::current_exception();
  // Line by line, that line had been read and was being written.
  menu_file_.CountLinesRead(static_cast<int>(line) + 1);
  PieceLines lines(slot.piece);
  int menu_index = first_title_ + slot.titles_before;
  FormatCall call;
  bool formatted = false;
  for (std::size_t i = 0; i <= line; ++i) {
    formatted = FormatCallFor(lines.Next(), menus_, menu_index, call);
  }
  menus_.pass2_MenuIndex = menu_index;
  if (formatted) call_routine_(call, [&] { std::rethrow_exception(failure); });
  std::rethrow_exception(failure);
}

bool PiecesOfWorkFile::WriteRest(const Piece& piece, std::size_t from) {
  PieceLines lines(piece, from);
  while (!lines.AtEnd()) {
    const std::string_view line = lines.Next();
    menu_file_.CountLinesRead(1);
    WriteMenuLine(line, menus_, work_file_, call_routine_);
  }
  return !lines.ended();
}

}  // namespace

bool WriteWorkFileInPieces(files::TextReader& menu_file, files::TextWriter& work_file,
                           MenuTable& menus, const RoutineCaller& call_routine,
                           const PiecePlan& plan) {
  if (plan.threads == 0) return false;
  std::optional<PiecesOfWorkFile> pass;
  try {
    pass.emplace(menu_file, work_file, menus, call_routine, plan);
  } catch (const std::bad_alloc&) {
    return false;  // the pass goes line by line, in less memory
  }
  if (!pass->started()) return false;
  pass->Run(plan.piece_size);
  return true;
}

}  // namespace zormel::rewrite::pieces
