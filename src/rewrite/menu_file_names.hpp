#pragma once

#include "files/following_names.hpp"

namespace zormel::rewrite {

// The names that follow a menu file through its rewrite: those of its stem (NAME.MDF, NAME.WRK,
// NAME.###, in any case). Each is spelt with the menu file's stem as it is on disk, and with its
// own extension in lower case where the menu file's is in lower case alone (menu.mdf gives
// menu.wrk and menu.###, Menu.Mdf gives Menu.WRK).
const files::FollowingNames& MenuFileNames();

}  // namespace zormel::rewrite
