// The manifest reader of `vesiq-batch --verify`: any bytes as a manifest give
// a result or a std::exception, never a crash, and nothing outside the
// manifest's folder is ever read. The folder holds a file and links in and
// out of it; a file outside holds a secret whose hash must never show in what
// the check tells.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "analysis/manifest.hpp"
#include "base/sha256.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* secret_text = "secret bytes of some 29 bytes";

struct Folders {
    fs::path root, run, manifest;
    std::string secret_hash;
    Folders() {
        root = fs::temp_directory_path() / ("vesiq_fuzz_manifest_" + std::to_string(::getpid()));
        run = root / "run";
        fs::create_directories(run / "sub");
        fs::create_directories(root / "outside");
        write(root / "outside" / "secret.txt", secret_text);
        write(run / "a.csv", "a,b\n1,2\n");
        write(run / "sub" / "b.png", "png");
        std::error_code ec;
        fs::create_symlink("../outside/secret.txt", run / "out_link", ec);
        fs::create_symlink("../outside", run / "out_dir", ec);
        fs::create_symlink("a.csv", run / "in_link", ec);
        fs::create_symlink("loop", run / "loop", ec);
        manifest = run / "Run Manifest fuzz.json";
        secret_hash = vesiq::base::sha256_hex(secret_text);
    }
    ~Folders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static void write(const fs::path& p, std::string_view text) {
        if (std::FILE* f = std::fopen(p.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folders folders;
    Folders::write(folders.manifest, std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        const vesiq::analysis::VerifyResult v = vesiq::analysis::verify_manifest(folders.manifest);
        for (const std::string& line : v.problems) {
            if (line.find(folders.secret_hash) != std::string::npos) __builtin_trap();
        }
        if (v.problems.size() > v.checked) __builtin_trap();
    } catch (const std::exception&) {
    }
    return 0;
}
