#pragma once
// Reading a small input file whole, safely: only a regular file (after
// following symbolic links) is read, so a FIFO cannot hang the program and
// a link to a device cannot feed it without end, and a file larger than the
// caller's limit is refused before it is read.
//
//   std::string text = base::read_regular_file(folder / "colours.json", 1 << 20);

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vesiq::base {

// Throws FileReadError, whose message names the file and the reason ("it is
// not a regular file", "it is larger than 1 MiB", the system error).
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string read_regular_file(const std::filesystem::path& file, std::size_t max_bytes);

// "1 MiB", "512 KiB", "300 bytes": a limit as messages give it.
std::string size_text(std::size_t bytes);

}  // namespace vesiq::base
