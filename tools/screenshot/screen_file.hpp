#pragma once

#include <filesystem>

#include "support/pty_session.hpp"

namespace zormel::tools {

// Writes the session's screen as a cell file for render_screen.py. The first line is
// "zormel-screen COLUMNS ROWS"; then each row is six lines: its characters (UTF-8, one per
// cell), the foregrounds and the backgrounds as one hexadecimal digit per cell (PC palette,
// 0 black ... F white), and, a 1 or a 0 per cell, whether it blinks, is underlined, is bold.
void WriteScreenFile(const e2e::PtySession& session, int columns, int rows,
                     const std::filesystem::path& path);

}  // namespace zormel::tools
