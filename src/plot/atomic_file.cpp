// Temporary file + rename.

#include "plot/atomic_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>
#include <sys/stat.h>

namespace vesiq::plot {

// The temporary file is a hidden sibling of the target in the same folder, so the rename in commit
// stays within one folder. For example, "out/fig.svg" gives the pattern "out/.fig.svg.tmp-XXXXXX",
// and mkstemp replaces the X's and creates the file. A target with no folder part uses ".".
AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
  const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
  std::string name = ".";
  name += target_.filename().string();
  name += ".tmp-XXXXXX";
  std::string pattern = (folder / name).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) fail("cannot create a file in the folder of", errno);
  temp_ = pattern;
  // mkstemp creates the file readable by its owner only; give it the usual mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  // A throwing constructor never runs the destructor, so this failure path closes the descriptor
  // and removes the file itself before it throws.
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const int err = errno;
    ::close(fd);
    std::filesystem::remove(temp_);
    fail("cannot open a temporary file for", err);
  }
}

// Removal takes an error_code, so the destructor never throws. This covers a stream that was never
// committed and a commit whose rename failed, because committed_ is still false in both cases.
AtomicFile::~AtomicFile() {
  if (file_) std::fclose(file_);
  if (!committed_ && !temp_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
}

void AtomicFile::fail(const char* what, int error) {
  throw std::runtime_error(std::string(what) + " '" + target_.string() + "': " + std::strerror(error));
}

// The stream's error flag is read before fclose releases the stream, and errno is saved first
// because fclose may overwrite it. A set flag with errno at zero is reported as EIO. file_ is null
// afterwards, so a second call throws logic_error and the destructor does not close the stream
// again.
void AtomicFile::commit() {
  if (!file_) throw std::logic_error("AtomicFile::commit called twice");
  const bool write_error = std::ferror(file_) != 0;
  const int err = errno;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (write_error || closed != 0) fail("cannot write", write_error ? (err ? err : EIO) : errno);
  std::error_code ec;
  std::filesystem::rename(temp_, target_, ec);
  if (ec) throw std::runtime_error("cannot write '" + target_.string() + "': " + ec.message());
  committed_ = true;
}

}  // namespace vesiq::plot
