#pragma once

#include <string>

#include "files/channels.hpp"

namespace zormel::testing {

// Every line of the named file as channel 1 of `channels` reads it, each followed by "|".
inline std::string LinesThroughChannels(files::Channels& channels, const std::string& name) {
  channels.OpenForReading(name, 1);
  std::string all;
  while (!channels.AtEndOfFile(1)) all += std::string(channels.ReadTextLine(1)) + "|";
  channels.CloseChannels({1});
  return all;
}

}  // namespace zormel::testing
