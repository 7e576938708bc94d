#pragma once

#include <string>

#include "rewrite/textfile/channels.hpp"

// The two ways an All run gets its work list (PELTOX.WRK): a directory listing of the current
// directory in which every file has a line with its name stem in columns 1 to 8 (padded with
// blanks), a blank in column 9 and its extension from column 10.
namespace zormel::run {

// Starts the command interpreter with the two arguments "/C" and "DIR *.* > PELTOX.WRK", without
// a shell in between, and waits for it to end; its exit status is not looked at. It reads from
// and writes to /dev/null, so it can neither take the dialogue's keys nor write over its screen.
// Error 7 when there is not memory enough to start it, 5 when it cannot be started otherwise.
void RunListingCommand(const std::string& interpreter);

// Writes the work list itself, in the shape of a DOS directory listing: headings, a line per entry
// ("." and ".." first, then the others by name, the work list itself with size 0 among them), names
// upper-cased, a stem longer than 8 characters whole and followed by one blank, and a summary.
// Hidden (dot) files and names with control characters are left out. The errors of reading the
// directory (as opening for reading) and of writing the work list on the write channel.
void WriteDirectoryListing(rewrite::textfile::Channels& channels);

}  // namespace zormel::run
