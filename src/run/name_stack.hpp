#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zormel::run {

// Names taken back last first, kept one after another in one buffer: a listing of thousands of
// names costs little more than their bytes, where a string each would cost 32 bytes a name and
// a block of its own for a long one.
class NameStack {
 public:
  bool empty() const { return ends_.empty(); }
  std::size_t size() const { return ends_.size(); }

  void Push(std::string_view name) {
    bytes_.append(name);
    ends_.push_back(bytes_.size());
  }

  // The name pushed last, taken off. Only while not empty.
  std::string Pop() {
    ends_.pop_back();
    const std::size_t start = ends_.empty() ? 0 : ends_.back();
    std::string name = bytes_.substr(start);
    bytes_.resize(start);
    return name;
  }

 private:
  std::string bytes_;
  // Where each name ends in bytes_.
  std::vector<std::size_t> ends_;
};

}  // namespace zormel::run
