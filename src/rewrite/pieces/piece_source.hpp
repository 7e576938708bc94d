#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>

#include "files/text_reader.hpp"
#include "rewrite/pieces/piece.hpp"
#include "rewrite/pieces/piece_cutter.hpp"

namespace zormel::rewrite::pieces {

// The pieces of a menu file as PieceCutter cuts them, cut ahead on a helper thread (see
// files::HelperThread) while the thread that takes them works, so that the file's reads are off
// that thread. Each piece, a failed read in it and anything the cutting threw are handed over
// only when asked for, in the cutter's order: every outcome is the cutter's own. Without a
// helper (no processor left for it, none could start, or no memory for the pieces in hand) the
// pieces are cut when asked.
class PieceSource {
 public:
  PieceSource(files::TextReader& reader, std::size_t piece_size);
  // Stops the helper once the piece it cuts, if any, is cut.
  ~PieceSource();
  PieceSource(const PieceSource&) = delete;
  PieceSource& operator=(const PieceSource&) = delete;

  // As PieceCutter::Next: fills `piece` with the next piece, whose bytes it trades for those of
  // `piece`; false once the text has been handed out whole.
  bool Next(Piece& piece);

 private:
  // Pieces cut ahead at most. Once they are, the helper waits until it may cut several again;
  // a taker that finds none waits until several are cut: each wakes the other for every few
  // pieces, not for each.
  static constexpr std::size_t kPiecesAhead = 6;
  static constexpr std::size_t kCutAtOnce = 3;

  void CutWhenAsked();

  PieceCutter cutter_;
  std::mutex mutex_;
  std::condition_variable pieces_cut_;
  std::condition_variable pieces_taken_;
  std::array<Piece, kPiecesAhead> ahead_;
  // Counts of pieces, from the first: cut into ahead_, and taken out of it.
  std::size_t cut_ = 0;
  std::size_t taken_ = 0;
  // The cutter has handed out the text whole, or thrown `thrown` instead of piece number cut_.
  bool cut_all_ = false;
  std::exception_ptr thrown_;
  bool stopping_ = false;
  // Declared last: it is stopped before what it works on goes.
  std::thread helper_;
};

}  // namespace zormel::rewrite::pieces
