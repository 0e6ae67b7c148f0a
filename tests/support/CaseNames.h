#pragma once

// Names for the rows of table tests, so that ctest lists "Suite.Test/what_the_row_is" instead of
// a number or the bytes of the row. GoogleTest wants them unique within a table: it refuses to
// run a table with two rows of one name.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A text as a case name, which may hold letters, digits and '_' only: letters and digits stay,
// a '-' that starts a number reads "minus", and every other run of characters becomes one '_'
// ("--password=x" is "password_x", "-1" is "minus1"). A text of neither is "".
std::string caseName(std::string_view text);
// words, as caseName makes them of the text of all of them
std::string caseName(const std::vector<std::string>& words);

// The names of rows that carry their own in `name`.
struct CaseByName {
    template <typename Row> std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return caseName(info.param.name);
    }
};

// The names of rows as describe(row) tells them; a description without a letter or digit is
// "empty".
template <typename Describe> auto caseNamesBy(Describe describe)
{
    return [describe](const auto& info) {
        const std::string name = caseName(describe(info.param));
        return name.empty() ? std::string("empty") : name;
    };
}

// The same with the row's number in front, for tables whose rows differ in punctuation alone
// (" a" and "a ").
template <typename Describe> auto numberedCaseNamesBy(Describe describe)
{
    return [describe](const auto& info) {
        const std::string name = caseName(describe(info.param));
        return std::to_string(info.index) + (name.empty() ? "" : "_" + name);
    };
}
