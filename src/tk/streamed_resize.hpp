#pragma once
// Pictures too large to hold decoded: PNG rows are decoded one at a time and
// fed straight into a bicubic resize, so that memory holds the result and a
// window of resized rows, never the full-size picture.
//
//   std::vector<std::uint8_t> png = tk::read_file("/data/run1/Cluster Counts.png");
//   tk::PictureSize full = tk::png_size(png);          // 40000 x 1500
//   tk::Image shown = tk::decode_png_resized(png, 14000, 525);
//
// Figures held for zooming are packed (PackedPicture): decoded once, resized
// in bands on every core at each zoom.
//
// The filter is the one of resize() (Catmull-Rom, alpha weighted, edges
// clamped), computed by code of its own: the pixels agree with resize() of the
// decoded picture to within a level or two.

#include <cstdint>
#include <memory>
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
// A band of the output (rows out_begin .. out_end - 1) needs only the input
// rows first_input_row() .. end_input_row() - 1; bands of one picture can be
// made as tasks of the executor, each into its part of one result.
class RowResizer {
public:
    struct Taps {
        int first = 0;               // first input index
        std::vector<float> weights;  // for first, first + 1, ...
    };
    // The weights of one resize, worked out once and shared by the resizers
    // of its bands.
    struct Filter {
        int in_width = 0, in_height = 0, out_width = 0, out_height = 0;
        std::vector<Taps> columns, rows;
        std::size_t window = 0;  // the most input rows one output row takes
    };
    // For output indices first_out .. first_out + count - 1 of a resize from
    // in_size to out_size: the input indices each draws on and their weights.
    static std::vector<Taps> taps(int in_size, int out_size, int first_out, int count);
    // Throws Error for a size below 1 or a result too large.
    static std::shared_ptr<const Filter> make_filter(int in_width, int in_height, int out_width, int out_height);

    RowResizer(int in_width, int in_height, int out_width, int out_height);
    // Only output rows [out_begin, out_end), written to `out` (out_width * 4
    // bytes a row, row out_begin first), which must outlive the resizer.
    RowResizer(int in_width, int in_height, int out_width, int out_height, int out_begin, int out_end,
               std::uint8_t* out);
    // The same with the weights made beforehand.
    RowResizer(std::shared_ptr<const Filter> filter, int out_begin, int out_end, std::uint8_t* out);
    // The input rows this resizer takes, from the first to one past the last.
    int first_input_row() const { return first_in_; }
    int end_input_row() const { return end_in_; }
    // Takes the next input row (in_width * 4 bytes).
    void push(const std::uint8_t* rgba);
    // The same, told for each pixel x where its run of equal pixels ends
    // (one past its last pixel): an output pixel whose taps all lie in one run
    // takes that pixel's colour without summing.
    void push(const std::uint8_t* rgba, const std::int32_t* run_end);
    // Takes the next input row, equal to the one pushed last (cheaper).
    void push_repeat();
    // The result, once all in_height rows have been pushed (whole pictures).
    Image finish();
    // Whether every row of the band has been written.
    bool done() const { return next_out_ == out_end_; }

private:
    void emit_ready_rows();
    float* ring_row(int input_row) {
        return ring_.data() + (static_cast<std::size_t>(input_row) % window_) * static_cast<std::size_t>(out_w_) * 4;
    }

    std::shared_ptr<const Filter> filter_;
    int in_w_, in_h_, out_w_;
    const std::vector<Taps>& columns_;
    const std::vector<Taps>& rows_;
    std::size_t window_ = 0;    // rows of the ring buffer
    std::vector<float> ring_;   // horizontally resized, premultiplied rows
    int first_in_ = 0, end_in_ = 0, next_in_ = 0;
    int out_begin_ = 0, out_end_ = 0, next_out_ = 0;
    Image out_;                 // the whole result, when no outside buffer was given
    std::uint8_t* dst_ = nullptr;
    std::vector<float> sum_;
};

// A full-size picture held compactly and decoded once: each row as runs of
// equal pixels (or as plain pixels where runs would take more room), a row
// equal to the one above held once. Figures are mostly flat colour, so this
// is a small fraction of the decoded size, and never more than it.
//
//   tk::PackedPicture full = tk::PackedPicture::from_png(tk::read_file(path));
//   tk::Image shown = full.resized(8505, 525);   // on every core
class PackedPicture {
public:
    PackedPicture() = default;
    // Decodes PNG data (any colour type and bit depth). Throws Error on
    // damaged data.
    static PackedPicture from_png(std::span<const std::uint8_t> png);
    // Packs a decoded picture.
    static PackedPicture from_image(const Image& image);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return rows_.empty(); }
    // Bytes held for the pixels.
    std::size_t bytes() const { return data_.size() + rows_.size() * sizeof(Row); }
    // Row y as RGBA into `out` (width * 4 bytes). Given `run_end` (width
    // entries), sets for each pixel where its run of equal pixels ends and
    // returns true; returns false, leaving it, for a row held plain.
    bool row(int y, std::uint8_t* out, std::int32_t* run_end = nullptr) const;
    // Whether row y holds the same pixels as row y - 1.
    bool repeats_previous(int y) const {
        const auto i = static_cast<std::size_t>(y);
        return y > 0 && rows_[i].offset == rows_[i - 1].offset;
    }
    // The picture resized to width x height with the filter of RowResizer, in
    // `threads` bands, tasks of the executor (0: its budget). The same pixels
    // for every number of bands.
    Image resized(int width, int height, unsigned threads = 0) const;
    // The pixels of the part from (x, y), width x height; throws Error for a
    // part not inside the picture.
    Image part(int x, int y, int width, int height) const;
    // The part from (x, y), part_width x part_height, of the picture resized
    // to width x height: the same pixels as that part of resized(), at the
    // cost of the part only, however large the whole resize would be (it is
    // never made: width x height may exceed what memory could hold). In
    // `threads` bands as above. Throws Error for a part not inside the resized
    // picture.
    Image resized_part(int width, int height, int x, int y, int part_width, int part_height,
                       unsigned threads = 0) const;

private:
    friend struct PackSink;
    struct Row {
        std::size_t offset = 0;  // into data_
        std::uint32_t runs = 0;  // runs of (count, RGBA); 0: width plain pixels
    };
    void add_row(const std::uint8_t* rgba);
    // Output rows [begin, end) of the picture resized with `filter`, into
    // `out` (row `begin` first).
    void resize_rows(const std::shared_ptr<const RowResizer::Filter>& filter, int begin, int end,
                     std::uint8_t* out) const;

    int width_ = 0, height_ = 0;
    std::vector<Row> rows_;
    std::vector<std::uint8_t> data_;
    std::vector<std::uint8_t> last_;  // the row added last, to spot repeats
};

}  // namespace vesiq::tk
