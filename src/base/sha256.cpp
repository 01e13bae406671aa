/*
 * Computes SHA-256 through OpenSSL's EVP interface. A Sha256 object owns one digest context, takes
 * bytes through add() and finishes it with hex(). sha256_hex feeds a whole string at once, while
 * sha256_file first checks that the path names a regular file, then feeds it in 64 KiB pieces and
 * counts the bytes read.
 */
#include "base/sha256.hpp"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace vesiq::base {

namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// One digest in progress.
class Sha256 {
public:
    Sha256() : ctx_(EVP_MD_CTX_new()) {
        if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1)
            throw DigestError("SHA-256: the digest cannot be set up");
    }
    void add(const void* data, std::size_t size) {
        // Empty input skips the update call; the context set up in the constructor still yields
        // the digest of no bytes.
        if (size && EVP_DigestUpdate(ctx_.get(), data, size) != 1) throw DigestError("SHA-256: the digest failed");
    }
    std::string hex() {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(ctx_.get(), digest.data(), &length) != 1)
            throw DigestError("SHA-256: the digest failed");
        static constexpr char digits[] = "0123456789abcdef";
        std::string out;
        out.reserve(2 * length);
        for (unsigned int i = 0; i < length; ++i) {
            // Each byte gives two digits, high half first: 0xAB becomes "ab".
            out += digits[digest[i] >> 4];
            out += digits[digest[i] & 15];
        }
        return out;
    }

private:
    std::unique_ptr<EVP_MD_CTX, ContextFree> ctx_;
};

}  // namespace

std::string sha256_hex(std::string_view bytes) {
    Sha256 d;
    d.add(bytes.data(), bytes.size());
    return d.hex();
}

FileDigest sha256_file(const std::filesystem::path& file) {
    std::error_code ec;
    // When the check itself fails, its error is put in the message instead of the fixed reason.
    if (!std::filesystem::is_regular_file(file, ec))
        throw DigestError("cannot read '" + file.string() + "': " +
                          (ec ? ec.message() : std::string("it is not a regular file")));
    std::unique_ptr<std::FILE, FileClose> in(std::fopen(file.c_str(), "rb"));
    if (!in) throw DigestError("cannot read '" + file.string() + "': " + std::strerror(errno));
    Sha256 d;
    FileDigest out;
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
        d.add(buffer.data(), got);
        out.size += got;
        // A short read means end of file or an error; ferror below tells them apart.
        if (got < buffer.size()) break;
    }
    if (std::ferror(in.get())) throw DigestError("cannot read '" + file.string() + "': " + std::strerror(errno));
    out.sha256 = d.hex();
    return out;
}

}  // namespace vesiq::base
