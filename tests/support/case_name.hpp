#pragma once

#include <gtest/gtest.h>

#include <string>

namespace zormel::testing {

// Names each case of a parameterised test after the `name` field of its parameter.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& case_info) const {
    return case_info.param.name;
  }
};

}  // namespace zormel::testing
