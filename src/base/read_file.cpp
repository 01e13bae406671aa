#include "base/read_file.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesiq::base {

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string size_text(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string read_regular_file(const std::filesystem::path& file, std::size_t max_bytes) {
    // Appended rather than "'" + file.string(): GCC 12 warns (-Wrestrict) about
    // an impossible overlap in the inlined insert of the latter.
    std::string name = "'";
    name.append(file.string()).append("'");
    // Non-blocking, so that opening a FIFO returns at once; the kind of file
    // is then checked on what was opened, not on the name.
    Descriptor d{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (d.fd < 0) throw FileReadError("cannot open " + name + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) throw FileReadError("cannot read " + name + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw FileReadError("cannot read " + name + ": it is a folder");
    if (!S_ISREG(st.st_mode)) throw FileReadError("cannot read " + name + ": it is not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes)
        throw FileReadError("cannot read " + name + ": it is larger than " + size_text(max_bytes));
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // The file may grow while it is read; what lies beyond the limit is refused.
    while (true) {
        if (got == bytes.size()) {
            if (bytes.size() > max_bytes)
                throw FileReadError("cannot read " + name + ": it is larger than " + size_text(max_bytes));
            bytes.resize(bytes.size() + 4096);
        }
        const ssize_t n = ::read(d.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileReadError("cannot read " + name + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    if (got > max_bytes) throw FileReadError("cannot read " + name + ": it is larger than " + size_text(max_bytes));
    return bytes;
}

}  // namespace vesiq::base
