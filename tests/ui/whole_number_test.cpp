// Whole-number entry fields: decimals cut toward zero, everything else refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "ui/whole_number.hpp"

namespace vesiq::ui {
namespace {

TEST(WholeNumber, ParsesAndCutsTowardZero) {
    // A value of nullopt marks text that must be refused rather than parsed.
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // The boundary cases pin the int64 range. "-9223372036854775808" is the smallest int64 and
    // parses, while "9223372036854775808" is one past the largest and is refused. Exponents are
    // read, so "9.2e18" fits, "1e19" does not, and "2.5E-1" is 0.25, which cuts to 0.
    const Case cases[] = {
        {"1", 1},
        {"2.7", 2},
        {"-2.7", -2},
        {"-0.5", 0},
        {"+3", 3},
        {" 300\t", 300},
        {"007", 7},
        {".9", 0},
        {"5.", 5},
        {"1e3", 1000},
        {"2.5E-1", 0},
        {"-9223372036854775808", INT64_MIN},
        {"9.2e18", 9200000000000000000},
        // not numbers
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"2 7", std::nullopt},
        {"1,5", std::nullopt},
        {"3px", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1e400", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"1e19", std::nullopt},
    };
    // The input is printed in quotes so a failing whitespace case is readable.
    for (const Case& c : cases) EXPECT_EQ(parse_whole_number(c.text), c.value) << "'" << c.text << "'";
}

TEST(WholeNumber, ReadingNamesTheFieldAndTheText) {
    // "4.99" cuts toward zero to 4; the field name only shows up in error messages.
    EXPECT_EQ(read_whole_number("4.99", "the chip number of lane 'A1_'"), 4);
    // A number too large for the field is told as such, not as "not a number".
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"abc", "the chip number of lane 'A1_' is not a number: 'abc'"},
        {"inf", "the chip number of lane 'A1_' is not a number: 'inf'"},
        {"9223372036854775807",
         "the chip number of lane 'A1_' is out of range: '9223372036854775807' (a whole number lies between "
         "-9.2e18 and 9.2e18)"},
        {"-1e19", "the chip number of lane 'A1_' is out of range: '-1e19' (a whole number lies between -9.2e18 and "
                  "9.2e18)"},
    };
    // Every case must throw EntryError; reaching ADD_FAILURE means the call returned a value
    // instead.
    for (const auto& c : cases) {
        try {
            read_whole_number(c.text, "the chip number of lane 'A1_'");
            ADD_FAILURE() << "no error for '" << c.text << "'";
        } catch (const EntryError& e) {
            // Each message names the field and quotes the text. INT64_MAX is reported as out of
            // range, because the stated bounds are -9.2e18 and 9.2e18.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace vesiq::ui
