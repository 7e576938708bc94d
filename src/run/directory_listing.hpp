#pragma once

#include "rewrite/textfile/channels.hpp"

// The work list (PELTOX.WRK) of an All run without a command interpreter: a directory listing of
// the current directory in which every file has a line with its name stem in columns 1 to 8
// (padded with blanks), a blank in column 9 and its extension from column 10.
namespace zormel::run {

// Writes the work list itself, in the shape of a DOS directory listing: headings, a line per entry
// ("." and ".." first, then the others by name, the work list itself with size 0 among them), and
// a summary. Every regular file whose extension is MDF in any case has a line from which the
// column rule of step 60 takes exactly its stem (spelt as on disk, in lower case where it holds
// "MDF"; a long one whole), unless no DOS name leads back to it: a twin that a DOS name cannot tell
// from the other, a stem with blanks at its ends or holding ".MDF". No other line gives the rule a
// name. Hidden (dot) files and names with control characters are left out. A work list left from an
// earlier run is replaced. The errors of reading the directory (as opening for reading) and of
// writing the work list on the write channel; after a failure no work list is left.
void WriteDirectoryListing(rewrite::textfile::Channels& channels);

}  // namespace zormel::run
