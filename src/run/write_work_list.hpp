#pragma once

#include "files/channels.hpp"

namespace zormel::run {

// Writes the work list of an All run without a command interpreter: a listing of the current
// directory in the shape of a DOS directory listing (FormatDosListing), the work list itself among
// its entries with size 0, as the interpreter makes it before DIR runs. A work list left from an
// earlier run is replaced. The errors of reading the directory (see DosDirectory::Scan) and of
// writing the work list on the write channel; after a failure no work list is left.
void WriteWorkList(files::Channels& channels);

}  // namespace zormel::run
