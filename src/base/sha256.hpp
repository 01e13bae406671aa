#pragma once
// SHA-256 digests of bytes and of files, as lower-case hexadecimal text (what
// `sha256sum` prints). The digest itself comes from OpenSSL's libcrypto.
//
//   std::string d = base::sha256_hex("abc");   // "ba7816bf...f20015ad"
//   base::FileDigest f = base::sha256_file(folder / "results_batch.csv");
//   f.size, f.sha256

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vesiq::base {

class DigestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string sha256_hex(std::string_view bytes);

struct FileDigest {
    std::uintmax_t size = 0;  // bytes read
    std::string sha256;       // 64 lower-case hexadecimal digits
};

// Reads the file in pieces (any size). Throws DigestError naming the file
// when it cannot be opened or read, or is not a regular file.
FileDigest sha256_file(const std::filesystem::path& file);

}  // namespace vesiq::base
