#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each row of a table test after the row's `name` field, for
// INSTANTIATE_TEST_SUITE_P.
struct CaseName {
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};
