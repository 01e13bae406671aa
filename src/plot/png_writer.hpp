#pragma once
// PNG encoding: 8-bit RGBA, not interlaced, with the resolution in the pHYs
// chunk and a "Software" text entry. The pixel data of a large picture is
// deflated on all cores.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace vesiq::plot {

// Fills the `width` * 4 bytes (RGBA) of row `y`; rows are asked for top to
// bottom, once each. An exception it throws propagates out of write_png.
using PngRowSource = std::function<void(int y, std::uint8_t* rgba)>;

struct PngSettings {
  double dpi = 100;
  int compression_level = 6;  // zlib 0..9
};

// Adler-32 (zlib's checksum) of `length` bytes continued from `adler`, quick
// on data that is mostly zeros, as rows filtered against the row above are.
std::uint32_t adler32_sparse(std::uint32_t adler, const std::uint8_t* data, std::size_t length);

// Turns the complete raw deflate stream in data[0, length) into one that goes
// on: its final-block flag is cleared and an empty stored block appended,
// ending on a byte boundary, so that another stream may follow it. Returns the
// new length, at most length + 5 (data must have room). Throws
// std::runtime_error if the data are no valid deflate stream.
std::size_t continue_deflate_stream(std::uint8_t* data, std::size_t length);

// Writes to an open file and flushes it. Throws std::runtime_error whose
// message is the system error ("No space left on device") when writing
// fails, else libpng's reason.
void write_png(std::FILE* out, int width, int height, const PngRowSource& rows, const PngSettings& settings);

}  // namespace vesiq::plot
