#include "cli/tidy_in_pieces.hpp"

#include <atomic>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/tidy_lines.hpp"
#include "dos/failure.hpp"
#include "rewrite/pieces/piece_lines.hpp"
#include "rewrite/pieces/piece_pipeline.hpp"

namespace zormel::cli {
namespace {

using rewrite::pieces::Piece;
using rewrite::pieces::PieceLines;
using rewrite::pieces::PiecePlan;

struct JudgeSlot {
  Piece piece;
  std::size_t sequence = 0;
  // Whether the piece was judged as one behind the first "#" line: a piece cannot know alone.
  bool past_measure = false;
  // What the piece's lines say, with their problems numbered from its first line.
  std::optional<TidyLines> stretch;
  std::vector<Problem> problems;
  int lines = 0;
  // A Ctrl-Z ends the text in this piece.
  bool text_ends = false;
  // Where a line the helper could not judge starts; the rest is judged in the file's order.
  std::optional<std::size_t> left_at;
};

// Judges the next line of `lines`, the `number`-th of the file. False, at its start still, for
// a line too long that the piece ends in before it does.
bool JudgeNextLine(const Piece& piece, PieceLines& lines, TidyLines& stretch, int number) {
  const std::size_t start = lines.position();
  std::string_view line;
  try {
    line = lines.Next();
  } catch (const dos::Failure& failure) {
    if (!rewrite::pieces::IsLineTooLong(failure)) throw;
    if (!lines.PassOverlongLine()) return false;
    stretch.LineTooLong(number);
    return true;
  }
  stretch.Line(line, number);
  // The piece holds the file's bytes as they stand: a line handed out as a part of it, NULs
  // none, stands so when a CR LF follows it there.
  const std::size_t end = start + line.size();
  const bool stands = line.data() == piece.bytes.data() + start && end < piece.size &&
                      piece.bytes[end] == '\r' && lines.position() == end + 2;
  if (stretch.tidy() && !stands) stretch.Untidy();
  return true;
}

// Judges the lines of the piece from where `lines` stands, numbered behind `counted`, which
// counts them; `line_start` follows the start of the line being judged. False, at the start of
// a line too long that the piece ends in before it does.
bool JudgeLines(const Piece& piece, PieceLines& lines, TidyLines& stretch, int& counted,
                std::size_t& line_start) {
  while (!lines.AtEnd()) {
    lines.PassPlainLines(kJudgedLines, counted);
    line_start = lines.position();
    if (lines.AtEnd()) break;
    if (!JudgeNextLine(piece, lines, stretch, counted + 1)) return false;
    ++counted;
    line_start = lines.position();
  }
  // The Ctrl-Z and whatever follows it stand behind the text.
  if (lines.ended()) stretch.Untidy();
  return true;
}

// Slots with their memory taken up front, so that judging that lacks it is never begun.
std::vector<JudgeSlot> SlotsFor(const PiecePlan& plan) {
  std::vector<JudgeSlot> slots(plan.window());
  for (JudgeSlot& slot : slots) {
    slot.piece.bytes.reserve(plan.piece_size + rewrite::pieces::kCarriedLineRoom);
  }
  return slots;
}

class PiecesOfJudgement {
 public:
  PiecesOfJudgement(const PiecePlan& plan, TidyJudgement& judgement,
                    const std::function<void(const Problem&)>& problem)
      : judgement_(judgement),
        problem_(problem),
        slots_(SlotsFor(plan)),
        pool_(plan.threads, slots_.size(), [this](std::size_t slot) { JudgePiece(slots_[slot]); }) {
  }
  bool started() const { return pool_.thread_count() > 0; }

  std::optional<RestOfFile> Run(files::TextReader& menu_file, std::size_t piece_size) {
    rewrite::pieces::PieceSource source(menu_file, piece_size);
    rewrite::pieces::TakePiecesInOrder(source, slots_, pool_,
                                       [this](const JudgeSlot& slot) { return Take(slot); });
    return rest_;
  }

 private:
  void JudgePiece(JudgeSlot& slot) noexcept;
  bool Take(const JudgeSlot& slot);
  bool JudgeRest(const Piece& piece, std::size_t from);

  TidyJudgement& judgement_;
  const std::function<void(const Problem&)>& problem_;
  // The lines of the pieces taken.
  int lines_ = 0;
  std::optional<RestOfFile> rest_;
  std::vector<JudgeSlot> slots_;
  // The first piece a helper has found a "#" line in so far: every piece behind it lies past the
  // first "#" line. The pieces before it are judged as lying before, which may be wrong for one
  // whose pieces before are still being judged; such a piece is judged again in order.
  std::atomic<std::size_t> first_measure_end_{SIZE_MAX};
  // Declared last: its helpers are joined before what they work on goes.
  rewrite::pieces::WorkerPool pool_;
};

void PiecesOfJudgement::JudgePiece(JudgeSlot& slot) noexcept {
  slot.past_measure = first_measure_end_.load(std::memory_order_relaxed) < slot.sequence;
  slot.stretch.reset();
  slot.problems.clear();
  slot.lines = 0;
  slot.text_ends = false;
  slot.left_at = 0;
  PieceLines lines(slot.piece);
  std::size_t start = lines.position();
  try {
    slot.stretch.emplace(slot.past_measure,
                         [&slot](const Problem& problem) { slot.problems.push_back(problem); });
    if (JudgeLines(slot.piece, lines, *slot.stretch, slot.lines, start)) {
      slot.text_ends = lines.ended();
      slot.left_at.reset();
    } else {
      slot.left_at = start;
    }
  } catch (...) {
    // Its failure, if it is one, comes when the line is judged again in order.
    slot.left_at = start;
  }
  if (slot.stretch && slot.stretch->past_measure() && !slot.past_measure) {
    std::size_t first = first_measure_end_.load(std::memory_order_relaxed);
    while (slot.sequence < first && !first_measure_end_.compare_exchange_weak(
                                        first, slot.sequence, std::memory_order_relaxed)) {
    }
  }
}

bool PiecesOfJudgement::Take(const JudgeSlot& slot) {
  if (slot.past_measure != judgement_.past_measure()) return JudgeRest(slot.piece, 0);
  if (slot.stretch) {
    for (const Problem& problem : slot.problems) problem_({lines_ + problem.line, problem.words});
    judgement_.Add(*slot.stretch);
  }
  lines_ += slot.lines;
  if (slot.left_at) return JudgeRest(slot.piece, *slot.left_at);
  return !slot.text_ends;
}

bool PiecesOfJudgement::JudgeRest(const Piece& piece, std::size_t from) {
  TidyLines stretch(judgement_.past_measure(), problem_);
  PieceLines lines(piece, from);
  std::size_t start = from;
  const bool whole = JudgeLines(piece, lines, stretch, lines_, start);
  judgement_.Add(stretch);
  if (!whole) {
    // The pieces end in that line; the line's start stands where the file's bytes put it, as
    // a piece cut short holds no line end (see PieceCutter).
    rest_ = RestOfFile{piece.offset + start, lines_};
    return false;
  }
  return !lines.ended();
}

}  // namespace

bool JudgeInPieces(files::TextReader& menu_file, const PiecePlan& plan, TidyJudgement& judgement,
                   const std::function<void(const Problem&)>& problem,
                   std::optional<RestOfFile>& rest) {
  if (plan.threads == 0) return false;
  std::optional<PiecesOfJudgement> pieces;
  try {
    pieces.emplace(plan, judgement, problem);
  } catch (const std::bad_alloc&) {
    return false;  // judged line by line, in less memory
  }
  if (!pieces->started()) return false;
  rest = pieces->Run(menu_file, plan.piece_size);
  return true;
}

}  // namespace zormel::cli
