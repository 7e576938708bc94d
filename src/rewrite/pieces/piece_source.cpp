#include "rewrite/pieces/piece_source.hpp"

#include <new>
#include <system_error>
#include <utility>

#include "files/helper_thread.hpp"
#include "rewrite/pieces/piece_plan.hpp"

namespace zormel::rewrite::pieces {

PieceSource::PieceSource(files::TextReader& reader, std::size_t piece_size)
    : cutter_(reader, piece_size) {
  if (ProcessorsLeftToReadAhead() == 0) return;
  try {
    // Taken up front, as the pieces of the slots are: the cutting never needs more memory
    // than it would in the taker's thread.
    for (Piece& piece : ahead_) piece.bytes.reserve(piece_size + kCarriedLineRoom);
    // With the usual stack: a run held to an address space too small for it goes without the
    // helper and the pieces in hand, in no more memory than the cutting takes in this thread.
    helper_ = files::HelperThread([this] { CutWhenAsked(); });
  } catch (const std::bad_alloc&) {
    ahead_ = {};  // no memory for the pieces in hand: they are cut when asked for
  } catch (const std::system_error&) {
    ahead_ = {};  // no helper could start: likewise
  }
}

PieceSource::~PieceSource() {
  if (!helper_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  pieces_taken_.notify_one();
  helper_.join();
}

bool PieceSource::Next(Piece& piece) {
  if (!helper_.joinable()) return cutter_.Next(piece);
  std::unique_lock lock(mutex_);
  if (taken_ == cut_) {
    pieces_cut_.wait(lock, [this] { return cut_ - taken_ >= kCutAtOnce || cut_all_; });
  }
  if (taken_ == cut_) {
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
    return false;
  }
  std::swap(piece, ahead_[taken_ % kPiecesAhead]);
  ++taken_;
  const bool room_to_cut = cut_ - taken_ == kPiecesAhead - kCutAtOnce;
  lock.unlock();
  if (room_to_cut) pieces_taken_.notify_one();
  return true;
}

void PieceSource::CutWhenAsked() {
  std::unique_lock lock(mutex_);
  for (;;) {
    pieces_taken_.wait(lock, [this] {
      return stopping_ || (!cut_all_ && cut_ - taken_ <= kPiecesAhead - kCutAtOnce);
    });
    while (!stopping_ && !cut_all_ && cut_ - taken_ < kPiecesAhead) {
      Piece& piece = ahead_[cut_ % kPiecesAhead];
      lock.unlock();
      bool cut = false;
      std::exception_ptr thrown;
      try {
        cut = cutter_.Next(piece);
      } catch (...) {
        thrown = std::current_exception();
      }
      lock.lock();
      if (cut) {
        ++cut_;
      } else {
        cut_all_ = true;
        thrown_ = thrown;
      }
      if (cut_all_ || cut_ - taken_ == kCutAtOnce) pieces_cut_.notify_one();
    }
    if (stopping_) return;
  }
}

}  // namespace zormel::rewrite::pieces
