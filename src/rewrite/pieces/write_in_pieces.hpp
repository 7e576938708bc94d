#pragma once

#include <functional>

#include "files/text_reader.hpp"
#include "files/text_writer.hpp"
#include "rewrite/menu_lines.hpp"
#include "rewrite/menu_table.hpp"
#include "rewrite/pieces/piece_plan.hpp"

namespace zormel::rewrite::pieces {

// Runs one call of FormatMenuLine, given its arguments and the callable that makes it, under the
// caller's rules for routines.
using RoutineCaller = std::function<void(const FormatCall&, const std::function<void()>&)>;

// Pass 2 with the lines formatted on helper threads, piece by piece, and written to the work
// file in the file's order by this thread, with the outcome of writing them line by line: the
// same bytes in the work file at any failure, the same failure in the same line, raised inside
// `call_routine` where the line-by-line pass raises it there, the same lines counted read and
// titles counted. False, with nothing read or written, when no helper thread could be started or
// the pieces find no memory.
bool WriteWorkFileInPieces(files::TextReader& menu_file, files::TextWriter& work_file,
                           MenuTable& menus, const RoutineCaller& call_routine,
                           const PiecePlan& plan);

}  // namespace zormel::rewrite::pieces
