// Base64 decoding (and the encoding that the build uses to embed files).

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/base64.hpp"

namespace vesiq::app {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, KnownVectors) {
    // RFC 4648, section 10.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64_encode(bytes(plain)), encoded);
        EXPECT_EQ(base64_decode(encoded), bytes(plain));
    }
    // The two characters past the letters and digits are + and / (standard alphabet).
    EXPECT_EQ(base64_decode("+/+/"), (std::vector<std::uint8_t>{0xfb, 0xff, 0xbf}));
    EXPECT_EQ(base64_encode(std::vector<std::uint8_t>{0xfb, 0xff, 0xbf}), "+/+/");
}

TEST(Base64, RoundTripsEveryByteAtEveryLength) {
    for (std::size_t length = 0; length <= 300; ++length) {
        std::vector<std::uint8_t> data(length);
        for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(i * 37 + length);
        std::string text = base64_encode(data);
        ASSERT_EQ(text.size() % 4, 0u);
        ASSERT_EQ(base64_decode(text), data) << "length " << length;
    }
}

TEST(Base64, SkipsWhiteSpaceBetweenCharacters) {
    EXPECT_EQ(base64_decode("Zm9v\nYmFy\r\n"), bytes("foobar"));
    EXPECT_EQ(base64_decode(" Zm 9v\tYg= =\n"), bytes("foob"));
}

TEST(Base64, RejectsWhatIsNotBase64) {
    for (const char* bad : {
             "Zg",        // ends inside a group
             "Zm9vY",     // ends inside a group
             "Z===",      // too much padding
             "=Zg=",      // padding first
             "Zg=a",      // data after '='
             "Zg==Zg==",  // data after the closing padding
             "Zm9v-_==",  // URL-safe alphabet
             "Zm9v\x80",  // not ASCII
             "Zm 9@",     // not in the alphabet
         }) {
        EXPECT_THROW(base64_decode(bad), std::invalid_argument) << bad;
    }
    try {
        base64_decode("Zm9v*mFy");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("character 5"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace vesiq::app
