#pragma once

#include "files/text_reader.hpp"
#include "rewrite/menu_table.hpp"
#include "rewrite/pieces/piece_plan.hpp"

namespace zormel::rewrite::pieces {

// Pass 1 on helper threads, piece by piece, with the outcome of measuring the file line by line:
// the same widths and titles, the same lines counted read, the same failure after the same
// lines. False, with nothing read, when no helper thread could be started or the pieces find no
// memory.
bool MeasureMenusInPieces(MenuTable& menus, files::TextReader& menu_file, const PiecePlan& plan);

}  // namespace zormel::rewrite::pieces
