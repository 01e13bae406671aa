// libpng writer.

#include "plot/png_writer.hpp"

#include <png.h>

#include <cmath>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesiq::plot {
namespace {

struct ErrorState {
  std::FILE* out = nullptr;
  int system_error = 0;  // errno of the first failed write or flush
  char message[256] = "";
};

// libpng's own fwrite-based writer loses errno: these keep it.
void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<ErrorState*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, state->out) != length) {
    state->system_error = errno ? errno : EIO;
    png_error(png, "write error");
  }
}

void on_flush(png_structp png) {
  auto* state = static_cast<ErrorState*>(png_get_io_ptr(png));
  if (std::fflush(state->out) != 0) {
    state->system_error = errno ? errno : EIO;
    png_error(png, "write error");
  }
}

void on_error(png_structp png, png_const_charp msg) {
  auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", msg);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// All libpng calls live here, between setjmp and the end of the function;
// nothing in this frame needs a destructor.
bool encode(std::FILE* out, int width, int height, const PngRowSource& rows, const PngSettings& settings,
            std::uint8_t* row, ErrorState* state) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, on_error, on_warning);
  if (!png) {
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!state->message[0]) std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  state->out = out;
  png_set_write_fn(png, state, on_write, on_flush);
  png_set_compression_level(png, settings.compression_level);
  // Figures are mostly long runs repeated from row to row: the "up" filter
  // alone compresses them as well as adaptive filtering, at half the time.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const auto per_metre = static_cast<png_uint_32>(std::lround(settings.dpi / 0.0254));
  png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("Software");
  text.text = const_cast<char*>("vesiq");
  png_set_text(png, info, &text, 1);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    try {
      rows(y, row);
    } catch (...) {  // the row source failed (outside libpng): release libpng's state
      png_destroy_write_struct(&png, &info);
      throw;
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // The last bytes may still sit in the stream's buffer.
  if (std::fflush(out) != 0) {
    state->system_error = errno ? errno : EIO;
    return false;
  }
  return true;
}

}  // namespace

void write_png(std::FILE* out, int width, int height, const PngRowSource& rows, const PngSettings& settings) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("PNG image must have a positive size");
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
  ErrorState state;
  if (!encode(out, width, height, rows, settings, row.data(), &state)) {
    if (state.system_error) throw std::runtime_error(std::strerror(state.system_error));
    throw std::runtime_error(std::string("PNG encoding failed: ") + state.message);
  }
}

}  // namespace vesiq::plot
