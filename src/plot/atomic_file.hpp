#pragma once
// Writing a file safely: the data go to a temporary file in the target's
// folder, which replaces the target only once it is complete.

#include <cstdio>
#include <filesystem>

namespace vesiq::plot {

class AtomicFile {
 public:
  // Creates the temporary file; throws std::runtime_error naming the target
  // when the folder cannot be written.
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  std::FILE* stream() { return file_; }
  const std::filesystem::path& target() const { return target_; }
  // Closes the temporary file and renames it onto the target.
  void commit();

 private:
  [[noreturn]] void fail(const char* what, int error);
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

}  // namespace vesiq::plot
