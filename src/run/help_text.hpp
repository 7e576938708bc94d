#pragma once

#include <array>
#include <string_view>

namespace zormel::run {

// The twelve lines the sign-on screen explains the program with.
inline constexpr std::array<std::string_view, 12> kHelpLines = {
    "      Reads a menu definition file created by AUTOMENU and:",
    " ",
    "(1) Centers all titles in the max allowable string of 70 bytes.",
    "(2) Centers all menu 'explanations' in 50 byte strings.",
    "(3) Blocks all menu selections in a highlighted area equal to",
    "    the longest selection on the respective menu.",
    " ",
    "The original 'filnam.MDF' file is saved as 'filnam.###' and",
    "will never be touched thereafter.",
    " ",
    "The modified file will become the latest 'filnam.MDF'",
    "file at the end of the run.",
};

}  // namespace zormel::run
