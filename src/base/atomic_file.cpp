// Temporary file + fsync + rename, and the table of temporary files that the
// signal handlers clean up.

#include "base/atomic_file.hpp"

#include "base/cancel.hpp"
#include "base/diagnostics.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesiq::base {

namespace {

// A fixed table that a signal handler can read without allocating or
// locking: a slot is claimed, its path written, and only then marked ready.
// A path too long for a slot is not listed (the write still works; only an
// interruption would leave it behind).
constexpr int kSlots = 32;
struct Slot {
    std::atomic<int> state{0};  // 0 free, 1 being filled or emptied, 2 ready
    char path[PATH_MAX];
};
Slot slots[kSlots];

int claim_slot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (slots[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
            slots[i].state.store(2);
            return i;
        }
    }
    return -1;
}

void release_slot(int i) {
    if (i < 0) return;
    slots[i].state.store(0);
}

// What the handler writes for SIGXFSZ, made before any signal can come (a
// handler may not allocate): the other signals come from the user or from a
// closed pipe, which need no telling, but a file size limit hits silently.
char size_limit_line[256];
std::size_t size_limit_length = 0;

void on_signal(int signal) {
    for (Slot& s : slots)
        if (s.state.load() == 2) ::unlink(s.path);
    if (signal == SIGXFSZ && size_limit_length) {
        const ssize_t ignored = ::write(STDERR_FILENO, size_limit_line, size_limit_length);
        (void)ignored;
    }
    ::_exit(128 + signal);
}

// SIGPIPE: standard output or error read by a program that has ended
// (`vesiq-batch ... 2>&1 | head`); SIGXFSZ: a file reached the size limit of
// the process (`ulimit -f`). Both would end the program as the others do, but
// without the cleanup.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

// ".NAME.tmp-XXXXXX": the name create_listed() makes, X one of its letters.
bool is_temp_name(std::string_view name) {
    constexpr std::string_view infix = ".tmp-";
    if (name.size() < 1 + 1 + infix.size() + 6 || name.front() != '.') return false;
    const std::string_view tail = name.substr(name.size() - 6);
    for (char c : tail)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return name.substr(name.size() - 6 - infix.size(), infix.size()) == infix;
}

// Creates a new file under `pattern` with its last six characters replaced by
// a random name, listed in the table before it exists: a signal handled on any
// thread (the cleanup signals go to whichever thread does not block them) then
// finds it, however soon after the creation the signal comes. Returns the file
// descriptor, or -1 with errno set; `slot` is the file's entry (-1: not listed).
int create_listed(std::string& pattern, int& slot) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand pick{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    const std::size_t first = pattern.size() - 6;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        for (std::size_t i = first; i < pattern.size(); ++i) pattern[i] = kLetters[letter(pick)];
        slot = claim_slot(pattern);
        const int fd = ::open(pattern.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        const int err = errno;
        release_slot(slot);  // the name may be another file's: not ours to remove
        slot = -1;
        if (err != EEXIST) {
            errno = err;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    std::string name = ".";
    name += target_.filename().string();
    name += ".tmp-XXXXXX";
    std::string pattern = (folder / name).string();
    const int fd = create_listed(pattern, slot_);
    if (fd < 0) fail("cannot create a file in the folder of", errno);
    temp_ = pattern;
    // The file is made private (0600): a replaced file keeps its own
    // permission bits, a new one gets the mode an ordinary new file gets.
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp_.c_str());
        release_slot(slot_);
        fail("cannot open a temporary file for", err);
    }
}

AtomicFile::~AtomicFile() {
    if (file_) std::fclose(file_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
    release_slot(slot_);
}

void AtomicFile::fail(const char* what, int error) const {
    throw std::runtime_error(std::string(what) + " '" + target_.string() + "': " + std::strerror(error));
}

void AtomicFile::close_stream() {
    if (!file_) return;
    std::FILE* f = file_;
    file_ = nullptr;
    const bool write_error = std::fflush(f) != 0 || std::ferror(f) != 0;
    const int err = errno;
    const int closed = std::fclose(f);
    if (write_error || closed != 0) fail("cannot write", write_error ? (err ? err : EIO) : errno);
}

void AtomicFile::commit() {
    if (committed_) throw std::logic_error("AtomicFile::commit called twice");
    // A cancelled piece of work keeps its target as it was: the temporary
    // file goes with this object.
    throw_if_cancelled();
    int fd;
    bool own_fd = false;
    if (file_) {
        if (std::fflush(file_) != 0 || std::ferror(file_)) fail("cannot write", errno ? errno : EIO);
        fd = ::fileno(file_);
    } else {
        fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail("cannot write", errno);
        own_fd = true;
    }
    // The data reach the disk before the name does: a crash after the
    // rename never leaves an empty or partial file under the target's name.
    const int synced = ::fsync(fd);
    const int sync_error = errno;
    if (own_fd) ::close(fd);
    if (synced != 0 && sync_error != EINVAL && sync_error != EROFS) fail("cannot write", sync_error);
    if (file_) {
        std::FILE* f = file_;
        file_ = nullptr;
        if (std::fclose(f) != 0) fail("cannot write", errno);
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) fail("cannot write", errno);
    committed_ = true;
    release_slot(slot_);
    slot_ = -1;
}

void install_signal_cleanup() {
    const std::string line = diagnostic_line(
        Severity::error, "stopped: a file reached the file size limit of the process (ulimit -f); the files being "
                         "written were removed") + "\n";
    size_limit_length = std::min(line.size(), sizeof size_limit_line);
    std::memcpy(size_limit_line, line.data(), size_limit_length);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaddset(&action.sa_mask, s);
    for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

std::size_t remove_stale_temp_files(const std::filesystem::path& folder, std::filesystem::file_time_type before) {
    std::size_t removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!is_temp_name(it->path().filename().string())) continue;
        std::error_code e;
        // Only plain files, never followed through a link, and only those
        // last written before the run began: a write in progress now, of this
        // program or of another run in the same folder, is younger.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(it->path(), e))) continue;
        const auto written = std::filesystem::last_write_time(it->path(), e);
        if (e || written >= before) continue;
        if (std::filesystem::remove(it->path(), e) && !e) ++removed;
    }
    return removed;
}

std::size_t temp_files_in_progress() {
    std::size_t n = 0;
    for (const Slot& s : slots) n += s.state.load() == 2;
    return n;
}

}  // namespace vesiq::base
