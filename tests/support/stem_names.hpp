#pragma once

#include <string>
#include <string_view>

#include "dos/file_extension.hpp"
#include "dos/text_ops.hpp"
#include "files/following_names.hpp"

namespace zormel::testing {

// Followers for the tests of the resolving itself: the names of the leader's stem, each spelt
// with the leader's stem and its own extension as given.
class StemNames final : public files::FollowingNames {
 public:
  std::string FamilyOf(std::string_view name) const override {
    return dos::UpperCase(dos::SplitExtension(name).first);
  }
  std::string SpeltLike(std::string_view leader, std::string_view name) const override {
    const std::string_view extension = dos::SplitExtension(name).second;
    std::string spelt(dos::SplitExtension(leader).first);
    if (!extension.empty()) spelt += "." + std::string(extension);
    return spelt;
  }
};

}  // namespace zormel::testing
