#pragma once
// Pictures too large to hold decoded: PNG rows are decoded one at a time and
// fed straight into a bicubic resize, so that memory holds the result and a
// window of resized rows, never the full-size picture.
//
//   std::vector<std::uint8_t> png = tk::read_file("/data/run1/Cluster Counts.png");
//   tk::PictureSize full = tk::png_size(png);          // 40000 x 1500
//   tk::Image shown = tk::decode_png_resized(png, 14000, 525);
//
// The filter is the one of resize() (Catmull-Rom, alpha weighted, edges
// clamped), computed by code of its own: the pixels agree with resize() of the
// decoded picture to within a level or two.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tk/image.hpp"

namespace vesiq::tk {

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The bytes of a file. Throws Error naming the file when it cannot be read.
std::vector<std::uint8_t> read_file(const std::string& path);

// The size in a PNG header. Throws Error on data that is no PNG.
PictureSize png_size(std::span<const std::uint8_t> png);

// Decodes PNG data (any colour type and bit depth) resized to width x height.
// Throws Error on damaged data or a size below 1.
Image decode_png_resized(std::span<const std::uint8_t> png, int width, int height);

// Resizes rows handed over top to bottom (RGBA, 8 bits), one at a time.
class RowResizer {
public:
    RowResizer(int in_width, int in_height, int out_width, int out_height);
    // Takes the next input row (in_width * 4 bytes).
    void push(const std::uint8_t* rgba);
    // The result, once all in_height rows have been pushed.
    Image finish();

private:
    struct Taps {
        int first = 0;               // first input index
        std::vector<float> weights;  // for first, first + 1, ...
    };
    static std::vector<Taps> taps(int in_size, int out_size);
    void emit_ready_rows();

    int in_w_, in_h_;
    std::vector<Taps> columns_, rows_;
    std::size_t window_ = 0;    // rows of the ring buffer
    std::vector<float> ring_;   // horizontally resized, premultiplied rows
    int next_in_ = 0, next_out_ = 0;
    Image out_;
};

}  // namespace vesiq::tk
