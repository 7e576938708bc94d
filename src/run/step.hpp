#pragma once

#include <cstdint>

namespace zormel::run {

// The program's numbered steps. A step's number is what a report shows for a failure in it.
enum class Step : std::int32_t {
  kStartUp = 0,
  kMainPrompt = 50,
  kReadWorkList = 60,
  kCloseWorkList = 70,
  kNextName = 80,
  kFileName = 90,
  kDeriveNames = 95,
  kOpenMenuFile = 100,
  kMeasure = 110,
  kMeasureNext = 120,
  kWriteWorkFile = 130,
  kCloseFiles = 140,
  kReplace = 150,
  kAfterFile = 155,
  kClearWidths = 160,
  kTrap = 16000,
  kMoreNames = 32700,
  kEnd = 32767,
};

constexpr std::int32_t LabelOf(Step step) { return static_cast<std::int32_t>(step); }

}  // namespace zormel::run
