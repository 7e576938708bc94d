#pragma once

#include <string>
#include <string_view>

namespace zormel::files {

// Which names follow a leading file (see NameResolver::LocateLeader), and how they are spelt
// beside it. Its user says what a family of names is; the resolver keeps the family together.
class FollowingNames {
 public:
  virtual ~FollowingNames() = default;

  // Names with the same family, in the directory the leader was named in, follow the leader.
  // `name` is a file name as given, without its directories.
  virtual std::string FamilyOf(std::string_view name) const = 0;
  // How the follower `name` is spelt beside the leader's file, whose own name is `leader`.
  virtual std::string SpeltLike(std::string_view leader, std::string_view name) const = 0;
};

}  // namespace zormel::files
