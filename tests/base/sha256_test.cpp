// SHA-256 of bytes and files against the standard's test vectors.

#include "base/sha256.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace vesiq::base {
namespace {

TEST(Sha256, StandardVectors) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, FilesAreReadWholeInPiecesAndFailuresNameTheFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vesiq_sha256_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // One million "a": longer than one read piece; the standard's long vector.
    std::ofstream(dir / "a.txt", std::ios::binary) << std::string(1000000, 'a');
    const FileDigest d = sha256_file(dir / "a.txt");
    EXPECT_EQ(d.size, 1000000u);
    EXPECT_EQ(d.sha256, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    for (const char* bad : {"missing.txt", ""}) {
        try {
            sha256_file(dir / bad);  // "" names the folder itself: no regular file
            ADD_FAILURE() << bad;
        } catch (const DigestError& e) {
            EXPECT_NE(std::string(e.what()).find((dir / bad).string()), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vesiq::base
