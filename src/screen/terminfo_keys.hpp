#pragma once

#include "screen/key.hpp"

namespace zormel::screen {

// A terminfo key capability and the PC key it stands for.
struct TerminfoKey {
  const char* name;
  PhysicalKey physical_key;
  Modifiers modifiers;
};

// The key capabilities whose meaning is the same in every terminfo entry: the function keys to
// F12, back tab, the cursor and editing keys, and their Shift, Alt and Ctrl forms under the
// extended names (kLFT5 is Ctrl+Left). Beyond F12 the entries disagree (kf13 is Shift+F1 for
// xterm, Shift+F3 for rxvt and the Linux console), so those are left to the decoder's forms.
inline constexpr Modifiers kTerminfoShift{.shift = true};
inline constexpr Modifiers kTerminfoAlt{.alt = true};
inline constexpr Modifiers kTerminfoCtrl{.ctrl = true};

inline constexpr TerminfoKey kTerminfoKeys[] = {
    {"kf1", PhysicalKey::kF1, {}},
    {"kf2", PhysicalKey::kF2, {}},
    {"kf3", PhysicalKey::kF3, {}},
    {"kf4", PhysicalKey::kF4, {}},
    {"kf5", PhysicalKey::kF5, {}},
    {"kf6", PhysicalKey::kF6, {}},
    {"kf7", PhysicalKey::kF7, {}},
    {"kf8", PhysicalKey::kF8, {}},
    {"kf9", PhysicalKey::kF9, {}},
    {"kf10", PhysicalKey::kF10, {}},
    {"kf11", PhysicalKey::kF11, {}},
    {"kf12", PhysicalKey::kF12, {}},
    {"kcbt", PhysicalKey::kTab, kTerminfoShift},
    {"khome", PhysicalKey::kHome, {}},
    {"kend", PhysicalKey::kEnd, {}},
    {"kpp", PhysicalKey::kPageUp, {}},
    {"knp", PhysicalKey::kPageDown, {}},
    {"kich1", PhysicalKey::kInsert, {}},
    {"kdch1", PhysicalKey::kDelete, {}},
    {"kcuu1", PhysicalKey::kUp, {}},
    {"kcud1", PhysicalKey::kDown, {}},
    {"kcub1", PhysicalKey::kLeft, {}},
    {"kcuf1", PhysicalKey::kRight, {}},
    {"kri", PhysicalKey::kUp, kTerminfoShift},
    {"kind", PhysicalKey::kDown, kTerminfoShift},
    {"kHOM", PhysicalKey::kHome, kTerminfoShift},
    {"kEND", PhysicalKey::kEnd, kTerminfoShift},
    {"kPRV", PhysicalKey::kPageUp, kTerminfoShift},
    {"kNXT", PhysicalKey::kPageDown, kTerminfoShift},
    {"kIC", PhysicalKey::kInsert, kTerminfoShift},
    {"kDC", PhysicalKey::kDelete, kTerminfoShift},
    {"kUP", PhysicalKey::kUp, kTerminfoShift},
    {"kDN", PhysicalKey::kDown, kTerminfoShift},
    {"kLFT", PhysicalKey::kLeft, kTerminfoShift},
    {"kRIT", PhysicalKey::kRight, kTerminfoShift},
    {"kHOM3", PhysicalKey::kHome, kTerminfoAlt},
    {"kEND3", PhysicalKey::kEnd, kTerminfoAlt},
    {"kPRV3", PhysicalKey::kPageUp, kTerminfoAlt},
    {"kNXT3", PhysicalKey::kPageDown, kTerminfoAlt},
    {"kIC3", PhysicalKey::kInsert, kTerminfoAlt},
    {"kDC3", PhysicalKey::kDelete, kTerminfoAlt},
    {"kUP3", PhysicalKey::kUp, kTerminfoAlt},
    {"kDN3", PhysicalKey::kDown, kTerminfoAlt},
    {"kLFT3", PhysicalKey::kLeft, kTerminfoAlt},
    {"kRIT3", PhysicalKey::kRight, kTerminfoAlt},
    {"kHOM5", PhysicalKey::kHome, kTerminfoCtrl},
    {"kEND5", PhysicalKey::kEnd, kTerminfoCtrl},
    {"kPRV5", PhysicalKey::kPageUp, kTerminfoCtrl},
    {"kNXT5", PhysicalKey::kPageDown, kTerminfoCtrl},
    {"kIC5", PhysicalKey::kInsert, kTerminfoCtrl},
    {"kDC5", PhysicalKey::kDelete, kTerminfoCtrl},
    {"kUP5", PhysicalKey::kUp, kTerminfoCtrl},
    {"kDN5", PhysicalKey::kDown, kTerminfoCtrl},
    {"kLFT5", PhysicalKey::kLeft, kTerminfoCtrl},
    {"kRIT5", PhysicalKey::kRight, kTerminfoCtrl},
};

}  // namespace zormel::screen
