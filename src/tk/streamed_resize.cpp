/*
 * Decodes PNG data and shrinks or enlarges RGBA pictures with a separable Catmull-Rom filter,
 * working row by row. RowResizer filters each input row across its width as it arrives, keeps the
 * last few results in a ring, and writes an output row once every input row under it has been
 * pushed, so a streamed decode never holds the full-size picture. decode() wraps libpng behind
 * setjmp and hands rows to a RowSink: ResizeSink feeds a RowResizer, PackSink stores the rows
 * run-length encoded in a PackedPicture. A PackedPicture resizes in horizontal bands run on the
 * executor, each band with its own RowResizer over one shared Filter.
 */
#include "tk/streamed_resize.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "base/executor.hpp"
#include "base/read_file.hpp"

namespace vesiq::tk {

namespace {

// The cubic kernel with a = -0.5: 1 at 0, 0 at ±1 and at ±2 and beyond, and slightly negative
// between 1 and 2 (at 1.5 it gives 2 - 1.5 * 1.375 = -0.0625), which sharpens edges but can
// overshoot.
float catmull_rom(float x) {
    x = std::fabs(x);
    if (x < 1.0f) return 1 - x * x * (2.5f - 1.5f * x);
    if (x < 2.0f) return 2 - x * (4 + x * (0.5f * x - 2.5f));
    return 0.0f;
}

// Maps 0..1 to 0..255, rounding half up: 0.5 gives 128. The negated test also sends NaN to 0, and
// overshoot from the kernel's negative lobes is clamped to 0 or 255.
std::uint8_t to_byte(float v) {
    const float scaled = v * 255.0f + 0.5f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(scaled);
}

}  // namespace

std::vector<std::uint8_t> read_file(const std::string& path) {
    // A regular file only: a FIFO named like a figure cannot hang the viewer.
    // No figure file comes near the limit (65,535 pixels a side, compressed).
    constexpr std::size_t most = std::size_t{4} << 30;
    try {
        const std::string bytes = base::read_regular_file(path, most);
        return {bytes.begin(), bytes.end()};
    } catch (const base::FileReadError& e) {
        // Rethrown as tk::Error, so callers of this file catch a single exception type.
        throw Error(e.what());
    }
}

// For each output index: the input indices it draws on and their weights,
// summing to 1. The kernel is widened by the shrink factor when shrinking;
// indices beyond the edges are folded onto the edge pixel.
std::vector<RowResizer::Taps> RowResizer::taps(int in_size, int out_size, int first_out, int count) {
    // Example shrinking 1000 to 250: scale 0.25, stretch 4, radius 8. Output 0 has centre 0.5 /
    // 0.25 - 0.5 = 1.5, lo -7 and hi 10, so its taps are input 0..10, with every negative index
    // folded onto input 0.
    const double scale = static_cast<double>(out_size) / in_size;
    const double stretch = scale < 1 ? 1 / scale : 1.0;  // kernel width in input pixels per unit
    const double radius = 2 * stretch;
    std::vector<Taps> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int o = first_out + i;
        // Maps the centre of output pixel o back into input coordinates; enlarging 100 to 200,
        // output 0 centres on -0.25.
        const double centre = (o + 0.5) / scale - 0.5;
        const int lo = static_cast<int>(std::floor(centre - radius)), hi = static_cast<int>(std::ceil(centre + radius));
        const int first = std::clamp(lo, 0, in_size - 1), last = std::clamp(hi, 0, in_size - 1);
        Taps& t = out[static_cast<std::size_t>(i)];
        t.first = first;
        // Sized to the clamped span; zero weights stay in place so that weights[k] always belongs
        // to input first + k.
        t.weights.assign(static_cast<std::size_t>(last - first + 1), 0.0f);
        float sum = 0;
        for (int k = lo; k <= hi; ++k) {
            const float w = catmull_rom(static_cast<float>((k - centre) / stretch));
            if (w == 0.0f) continue;
            // Clamping repeats the edge pixel, so taps beyond the picture add their weight to the
            // first or last slot.
            t.weights[static_cast<std::size_t>(std::clamp(k, 0, in_size - 1) - first)] += w;
            sum += w;
        }
        // Normalising keeps the weights summing to 1 after folding and float rounding, so a flat
        // colour comes out unchanged.
        if (sum != 0.0f)
            for (float& w : t.weights) w /= sum;
    }
    return out;
}

std::shared_ptr<const RowResizer::Filter> RowResizer::make_filter(int in_width, int in_height, int out_width,
                                                                 int out_height) {
    // The last test keeps out_width * out_height * 4, the output's byte count, within int32.
    if (in_width < 1 || in_height < 1 || out_width < 1 || out_height < 1 ||
        out_width > INT32_MAX / 4 / out_height)
        throw Error("cannot resize a picture of " + std::to_string(in_width) + " x " + std::to_string(in_height) +
                    " to " + std::to_string(out_width) + " x " + std::to_string(out_height));
    auto filter = std::make_shared<Filter>();
    filter->in_width = in_width;
    filter->in_height = in_height;
    filter->out_width = out_width;
    filter->out_height = out_height;
    filter->columns = taps(in_width, out_width, 0, out_width);
    filter->rows = taps(in_height, out_height, 0, out_height);
    // The ring must hold as many filtered rows as the tallest row kernel spans.
    for (const Taps& t : filter->rows) filter->window = std::max(filter->window, t.weights.size());
    return filter;
}

RowResizer::RowResizer(int in_width, int in_height, int out_width, int out_height)
    : RowResizer(in_width, in_height, out_width, out_height, 0, out_height, nullptr) {}

RowResizer::RowResizer(int in_width, int in_height, int out_width, int out_height, int out_begin, int out_end,
                       std::uint8_t* out)
    : RowResizer(make_filter(in_width, in_height, out_width, out_height), out_begin, out_end, out) {}

RowResizer::RowResizer(std::shared_ptr<const Filter> filter, int out_begin, int out_end, std::uint8_t* out)
    : filter_(std::move(filter)), in_w_(filter_->in_width), in_h_(filter_->in_height), out_w_(filter_->out_width),
      columns_(filter_->columns), rows_(filter_->rows), window_(filter_->window), out_begin_(out_begin),
      out_end_(out_end), next_out_(out_begin), dst_(out) {
    const int out_height = filter_->out_height;
    // An empty or out-of-range band of output rows is refused before any table is read.
    if (out_begin < 0 || out_end > out_height || out_begin >= out_end)
        throw Error("no rows " + std::to_string(out_begin) + " to " + std::to_string(out_end) + " in a picture " +
                    std::to_string(out_height) + " high");
    // The input rows this band needs run from the first tap of its top row to one past the last
    // tap of its bottom row.
    const Taps& top = rows_[static_cast<std::size_t>(out_begin)];
    const Taps& bottom = rows_[static_cast<std::size_t>(out_end - 1)];
    first_in_ = next_in_ = top.first;
    end_in_ = bottom.first + static_cast<int>(bottom.weights.size());
    // window_ rows of out_w_ RGBA floats, each holding one filtered input row; sum_ collects one
    // output row before it is turned into bytes.
    ring_.assign(window_ * static_cast<std::size_t>(out_w_) * 4, 0.0f);
    sum_.assign(static_cast<std::size_t>(out_w_) * 4, 0.0f);
    // Without a caller's buffer the resizer keeps the picture in out_, for finish() to hand back.
    if (!dst_) {
        out_.width = out_w_;
        out_.height = out_height;
        out_.rgba.resize(static_cast<std::size_t>(out_w_) * out_height * 4);
        dst_ = out_.rgba.data();
    }
}

void RowResizer::push(const std::uint8_t* rgba) { push(rgba, nullptr); }

// Horizontal pass of one input row. Colours are premultiplied by alpha (scaled to 0..1) so that
// the colour of transparent pixels cannot bleed into visible ones.
void RowResizer::push(const std::uint8_t* rgba, const std::int32_t* run_end) {
    if (next_in_ >= in_h_) throw Error("more rows than the picture has");
    float* dst = ring_row(next_in_);
    for (int o = 0; o < out_w_; ++o) {
        const Taps& t = columns_[static_cast<std::size_t>(o)];
        // run_end[i] is one past the run that covers pixel i. Example: taps from 10 with 4 weights
        // and run_end[10] = 20 means pixels 10..13 share a colour, so the weighted sum is that
        // colour and the tap loop is skipped.
        if (run_end && run_end[t.first] >= t.first + static_cast<std::int32_t>(t.weights.size())) {
            // One colour under every tap; the weights sum to 1.
            const std::uint8_t* px = rgba + static_cast<std::size_t>(t.first) * 4;
            const float alpha = px[3] * (1.0f / 255.0f);
            const float wa = alpha * (1.0f / 255.0f);
            dst[4 * o] = wa * px[0];
            dst[4 * o + 1] = wa * px[1];
            dst[4 * o + 2] = wa * px[2];
            dst[4 * o + 3] = alpha;
            continue;
        }
        float r = 0, g = 0, b = 0, a = 0;
        const std::uint8_t* px = rgba + static_cast<std::size_t>(t.first) * 4;
        for (const float w : t.weights) {
            const float alpha = px[3] * (1.0f / 255.0f);
            const float wa = w * alpha * (1.0f / 255.0f);
            r += wa * px[0];
            g += wa * px[1];
            b += wa * px[2];
            a += w * alpha;
            px += 4;
        }
        dst[4 * o] = r;
        dst[4 * o + 1] = g;
        dst[4 * o + 2] = b;
        dst[4 * o + 3] = a;
    }
    ++next_in_;
    // Each new input row may complete one or more output rows.
    emit_ready_rows();
}

// Pushes the same row again without recomputing it: the previous filtered row is copied into the
// next slot.
void RowResizer::push_repeat() {
    if (next_in_ >= in_h_) throw Error("more rows than the picture has");
    // The band's first row has no earlier row in the ring to copy.
    if (next_in_ == first_in_) throw Error("no row to repeat");
    if (window_ > 1) {
        const float* previous = ring_row(next_in_ - 1);
        std::copy(previous, previous + static_cast<std::size_t>(out_w_) * 4, ring_row(next_in_));
    }
    ++next_in_;
    emit_ready_rows();
}

// Output rows whose last input row has arrived, in order.
void RowResizer::emit_ready_rows() {
    const int width = out_w_;
    while (next_out_ < out_end_) {
        const Taps& t = rows_[static_cast<std::size_t>(next_out_)];
        if (t.first + static_cast<int>(t.weights.size()) > next_in_) return;
        std::fill(sum_.begin(), sum_.end(), 0.0f);
        for (std::size_t k = 0; k < t.weights.size(); ++k) {
            const float w = t.weights[k];
            const float* src = ring_row(t.first + static_cast<int>(k));
            for (std::size_t i = 0; i < sum_.size(); ++i) sum_[i] += w * src[i];
        }
        // Offset from out_begin_, so a band writes only into its own slice of the caller's buffer.
        std::uint8_t* dst = dst_ + static_cast<std::size_t>(next_out_ - out_begin_) * width * 4;
        for (int x = 0; x < width; ++x) {
            const float* p = &sum_[static_cast<std::size_t>(x) * 4];
            const float a = p[3];
            // Undoes the premultiplication; a fully transparent pixel gets colour 0.
            const float inv = a > 0 ? 1.0f / a : 0.0f;
            dst[4 * x] = to_byte(p[0] * inv);
            dst[4 * x + 1] = to_byte(p[1] * inv);
            dst[4 * x + 2] = to_byte(p[2] * inv);
            dst[4 * x + 3] = to_byte(a);
        }
        ++next_out_;
    }
}

Image RowResizer::finish() {
    // out_.rgba is empty when the caller supplied the buffer, so finish() serves only resizers
    // that own their output.
    if (next_in_ != in_h_ || next_out_ != out_end_ || out_.rgba.empty())
        throw Error("the picture ended before its last row");
    return std::move(out_);
}

namespace {

// A cursor over the PNG bytes, plus the message that on_error leaves for decode() to report.
struct Reader {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
    char message[256] = "";
};

void read_bytes(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // Written as a remaining-bytes test so the subtraction cannot wrap, since at never passes
    // size(); png_error then ends in on_error.
    if (r->data.size() - r->at < length) png_error(png, "the data end early");
    std::memcpy(out, r->data.data() + r->at, length);
    r->at += length;
}

// Keeps libpng's message and jumps back to the setjmp in decode(); it never returns.
void on_error(png_structp png, png_const_charp msg) {
    auto* r = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", msg);
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a decode.
void on_warning(png_structp, png_const_charp) {}

// Where decoded rows go: told the size first, then given the rows in order.
struct RowSink {
    // Returns a buffer for one row of `row_bytes`.
    virtual std::uint8_t* start(PictureSize size, std::size_t row_bytes) = 0;
    virtual void push(const std::uint8_t* row) = 0;

protected:
    // Protected and non-virtual: sinks live on the stack and are never deleted through a RowSink
    // pointer.
    ~RowSink() = default;
};

// All libpng calls live here, between setjmp and the end of the function;
// nothing in this frame needs a destructor. With `sink` null only the
// header is read into `size`. Returns false with reader->message set on
// failure; an exception from the sink releases libpng's state first.
bool decode(Reader* reader, PictureSize* size, RowSink* sink) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reader, on_error, on_warning);
    if (!png) {
        std::snprintf(reader->message, sizeof reader->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns non-zero when any later libpng call fails through on_error. Both structs are
    // freed here; an empty message can only come from a failed png_create_info_struct.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (!reader->message[0]) std::snprintf(reader->message, sizeof reader->message, "out of memory");
        return false;
    }
    png_set_read_fn(png, reader, read_bytes);
    // Lifts libpng's default width and height limits to the largest int, so large figures are
    // accepted.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    size->width = static_cast<int>(png_get_image_width(png, info));
    size->height = static_cast<int>(png_get_image_height(png, info));
    if (!sink) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    // Every colour type and depth to 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Pictures without alpha get an opaque 0xff byte after the colour, so every row is width * 4
    // bytes.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    std::uint8_t* row = nullptr;
    // libpng's structs have no destructor, so they are freed before a sink's exception goes on up
    // the stack.
    try {
        row = sink->start(*size, png_get_rowbytes(png, info));
    } catch (...) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    // Interlaced pictures come in several passes over every row and cannot be streamed. Callers
    // compare this exact text to fall back to a whole decode, so both copies of it must stay the
    // same.
    if (passes != 1) png_error(png, "interlaced pictures are read whole");
    for (int y = 0; y < size->height; ++y) {
        png_read_row(png, row, nullptr);
        try {
            sink->push(row);
        } catch (...) {
            png_destroy_read_struct(&png, &info, nullptr);
            throw;
        }
    }
    // Reads the chunks after the image data, where libpng still reports damage through on_error.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Rows straight into a resize to a given size.
struct ResizeSink final : RowSink {
    int width, height;
    std::unique_ptr<RowResizer> resizer;
    std::vector<std::uint8_t> row;

    ResizeSink(int w, int h) : width(w), height(h) {}
    std::uint8_t* start(PictureSize full, std::size_t row_bytes) override {
        // The resizer can only be built here, once the header has given the full size.
        resizer = std::make_unique<RowResizer>(full.width, full.height, width, height);
        row.resize(row_bytes);
        return row.data();
    }
    void push(const std::uint8_t* rgba) override { resizer->push(rgba); }
};

}  // namespace

// Rows into a packed picture.
struct PackSink final : RowSink {
    PackedPicture* picture;
    std::vector<std::uint8_t> row;

    explicit PackSink(PackedPicture* p) : picture(p) {}
    std::uint8_t* start(PictureSize size, std::size_t row_bytes) override;
    void push(const std::uint8_t* rgba) override;
};

// Reads only the header: decode() returns before any row is decoded.
PictureSize png_size(std::span<const std::uint8_t> png) {
    Reader reader{png};
    PictureSize size;
    if (!decode(&reader, &size, nullptr)) throw Error(std::string("PNG data cannot be read: ") + reader.message);
    return size;
}

Image decode_png_resized(std::span<const std::uint8_t> png, int width, int height) {
    Reader reader{png};
    PictureSize size;
    ResizeSink sink(width, height);
    if (!decode(&reader, &size, &sink)) {
        if (std::strcmp(reader.message, "interlaced pictures are read whole") == 0)
            return resize(decode_png(png), width, height);
        throw Error(std::string("PNG data is damaged: ") + reader.message);
    }
    return sink.resizer->finish();
}

// ---- PackedPicture ----

namespace {

// Each run takes 8 bytes, against 4 for a plain pixel.
constexpr std::size_t run_bytes = 8;  // count (4 bytes), then RGBA

}  // namespace

void PackedPicture::add_row(const std::uint8_t* rgba) {
    const std::size_t row_bytes = static_cast<std::size_t>(width_) * 4;
    // A row equal to the one before adds no data, only a copy of its Row entry with the same
    // offset and runs.
    if (!rows_.empty() && std::memcmp(last_.data(), rgba, row_bytes) == 0) {
        rows_.push_back(rows_.back());
        return;
    }
    std::memcpy(last_.data(), rgba, row_bytes);
    // Runs are written as found; a row that turns out to need more room as
    // runs than as pixels is written again plainly in their place.
    Row row{data_.size(), 0};
    // A row stops gaining from runs once they take as many bytes as its pixels. Width 10 gives 40
    // bytes and a limit of 5, so a row that needs 5 runs is stored plainly; a row of width 1
    // always is.
    const std::size_t limit = row_bytes / run_bytes;
    std::uint32_t runs = 0;
    std::uint32_t pixel;
    // Pixels are compared as whole 32-bit RGBA words.
    std::memcpy(&pixel, rgba, 4);
    std::uint32_t count = 1;
    auto flush = [&] {
        std::uint8_t run[run_bytes];
        std::memcpy(run, &count, 4);
        std::memcpy(run + 4, &pixel, 4);
        data_.insert(data_.end(), run, run + run_bytes);
        ++runs;
    };
    for (int x = 1; x < width_ && runs < limit; ++x) {
        std::uint32_t next;
        std::memcpy(&next, rgba + 4 * static_cast<std::size_t>(x), 4);
        if (next == pixel) {
            ++count;
        } else {
            flush();
            pixel = next;
            count = 1;
        }
    }
    if (runs < limit) flush();
    // A plain row keeps runs at 0, which row() and part() read as the mark for pixels; a row of
    // runs always has at least one.
    if (runs >= limit) {
        data_.resize(row.offset);
        data_.insert(data_.end(), rgba, rgba + row_bytes);
    } else {
        row.runs = runs;
    }
    rows_.push_back(row);
}

std::uint8_t* PackSink::start(PictureSize size, std::size_t row_bytes) {
    // Decoding to RGBA must give exactly four bytes a pixel; anything else would overrun the row
    // buffers.
    if (size.width < 1 || size.height < 1 || row_bytes != static_cast<std::size_t>(size.width) * 4)
        throw Error("PNG data has an unusable picture size");
    picture->width_ = size.width;
    picture->height_ = size.height;
    picture->rows_.reserve(static_cast<std::size_t>(size.height));
    // last_ holds the previous row for add_row's repeat test.
    picture->last_.assign(row_bytes, 0);
    row.resize(row_bytes);
    return row.data();
}

void PackSink::push(const std::uint8_t* rgba) { picture->add_row(rgba); }

PackedPicture PackedPicture::from_png(std::span<const std::uint8_t> png) {
    Reader reader{png};
    PictureSize size;
    PackedPicture picture;
    PackSink sink(&picture);
    if (!decode(&reader, &size, &sink)) {
        if (std::strcmp(reader.message, "interlaced pictures are read whole") == 0) return from_image(decode_png(png));
        throw Error(std::string("PNG data is damaged: ") + reader.message);
    }
    // last_ is needed only while rows are added, so its memory is given back.
    picture.last_ = {};
    picture.data_.shrink_to_fit();
    return picture;
}

PackedPicture PackedPicture::from_image(const Image& image) {
    if (image.width < 1 || image.height < 1 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        throw Error("cannot pack an empty or malformed picture");
    PackedPicture picture;
    PackSink sink(&picture);
    // start() is reused to set the size and buffers; its own row buffer is left unused.
    sink.start({image.width, image.height}, static_cast<std::size_t>(image.width) * 4);
    for (int y = 0; y < image.height; ++y) picture.add_row(image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
    picture.last_ = {};
    picture.data_.shrink_to_fit();
    return picture;
}

// Fills out with row y, and run_end too when the row is stored as runs. Returns true only then, so
// a caller passes run_end to push() only when it was filled.
bool PackedPicture::row(int y, std::uint8_t* out, std::int32_t* run_end) const {
    const Row& r = rows_.at(static_cast<std::size_t>(y));
    const std::uint8_t* src = data_.data() + r.offset;
    if (r.runs == 0) {
        std::memcpy(out, src, static_cast<std::size_t>(width_) * 4);
        return false;
    }
    std::int32_t x = 0;
    for (std::uint32_t i = 0; i < r.runs; ++i, src += run_bytes) {
        std::uint32_t count;
        std::memcpy(&count, src, 4);
        std::uint32_t pixel;
        std::memcpy(&pixel, src + 4, 4);
        for (std::uint32_t k = 0; k < count; ++k, out += 4) std::memcpy(out, &pixel, 4);
        const std::int32_t end = x + static_cast<std::int32_t>(count);
        // Example: runs of 3 and of 2 pixels give run_end 3, 3, 3, 5, 5.
        if (run_end) std::fill(run_end + x, run_end + end, end);
        x = end;
    }
    return run_end != nullptr;
}

namespace {

void check_resize(bool empty, int width, int height) {
    // Also keeps width * height * 4 within int32, as make_filter() does.
    if (empty) throw Error("cannot resize an empty picture");
    if (width < 1 || height < 1 || width > INT32_MAX / 4 / height)
        throw Error("cannot resize a picture to " + std::to_string(width) + " x " + std::to_string(height));
}

// Throws Error unless the part from (x, y), width x height, lies inside a
// picture of picture_width x picture_height.
void check_part(int x, int y, int width, int height, int picture_width, int picture_height) {
    // Written as subtractions so that x + width cannot overflow.
    if (width < 1 || height < 1 || x < 0 || y < 0 || x > picture_width - width || y > picture_height - height)
        throw Error("the part " + std::to_string(width) + " x " + std::to_string(height) + " at " + std::to_string(x) +
                    "," + std::to_string(y) + " is not inside a picture of " + std::to_string(picture_width) + " x " +
                    std::to_string(picture_height));
}

// 0 means as many as the current executor runs at once.
unsigned thread_count(unsigned threads) { return threads ? threads : base::Executor::current().concurrency(); }

// work(0) .. work(count - 1) as tasks of the executor (the calling thread
// runs its share); the first exception thrown is passed on once all are done.
template <class Work>
void on_threads(int count, const Work& work) {
    base::parallel_for(static_cast<std::size_t>(count), [&](std::size_t b) { work(static_cast<int>(b)); });
}

}  // namespace

// Each band is resized from the full-size rows it needs; the arithmetic of a
// row does not depend on the band, so any split gives the same pixels.
void PackedPicture::resize_rows(const std::shared_ptr<const RowResizer::Filter>& filter, int begin, int end,
                                std::uint8_t* out) const {
    RowResizer resizer(filter, begin, end, out);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width_) * 4);
    std::vector<std::int32_t> run_end(static_cast<std::size_t>(width_));
    // Only the input rows this band draws on are unpacked.
    for (int y = resizer.first_input_row(); y < resizer.end_input_row(); ++y) {
        // A repeated row reuses the filtered row before it. This is not done for the band's first
        // input row, which has nothing in the ring yet.
        if (y > resizer.first_input_row() && repeats_previous(y)) {
            resizer.push_repeat();
        } else {
            const bool runs = row(y, buffer.data(), run_end.data());
            resizer.push(buffer.data(), runs ? run_end.data() : nullptr);
        }
    }
    if (!resizer.done()) throw Error("the picture ended before its last row");
}

Image PackedPicture::resized(int width, int height, unsigned threads) const {
    check_resize(empty(), width, height);
    // No more bands than output rows, so that no band is empty.
    const int bands = static_cast<int>(std::min<unsigned>(thread_count(threads), static_cast<unsigned>(height)));
    const auto filter = RowResizer::make_filter(width_, height_, width, height);
    Image out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    auto band = [&](int b) {
        // Example: height 10 in 3 bands gives rows 0-3, 3-6 and 6-10; the products are taken in
        // long long so they cannot overflow.
        const int begin = static_cast<int>(static_cast<long long>(height) * b / bands);
        const int end = static_cast<int>(static_cast<long long>(height) * (b + 1) / bands);
        resize_rows(filter, begin, end, out.rgba.data() + static_cast<std::size_t>(begin) * width * 4);
    };
    on_threads(bands, band);
    return out;
}

Image PackedPicture::part(int x, int y, int width, int height) const {
    check_part(x, y, width, height, width_, height_);
    Image out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    const std::size_t out_row = static_cast<std::size_t>(width) * 4;
    for (int r = 0; r < height; ++r) {
        std::uint8_t* dst = out.rgba.data() + static_cast<std::size_t>(r) * out_row;
        // A repeated row copies the output row above it, which was built from the same stored
        // data.
        if (r > 0 && repeats_previous(y + r)) {
            std::memcpy(dst, dst - out_row, out_row);
            continue;
        }
        const Row& row = rows_[static_cast<std::size_t>(y + r)];
        const std::uint8_t* src = data_.data() + row.offset;
        if (row.runs == 0) {
            std::memcpy(dst, src + static_cast<std::size_t>(x) * 4, out_row);
            continue;
        }
        // Only the runs that reach into [x, x + width).
        const int end = x + width;
        int at = 0;
        // Runs are walked from the row's start, and only the pixels of those overlapping [x, x +
        // width) are written.
        for (std::uint32_t i = 0; i < row.runs && at < end; ++i, src += run_bytes) {
            std::uint32_t count;
            std::memcpy(&count, src, 4);
            const int run_end = at + static_cast<int>(count);
            if (run_end > x) {
                const int from = std::max(at, x), to = std::min(run_end, end);
                for (int k = from; k < to; ++k) std::memcpy(dst + static_cast<std::size_t>(k - x) * 4, src + 4, 4);
            }
            at = run_end;
        }
    }
    return out;
}

// width x height is the size of the whole picture once resized; the result is only the part_width
// x part_height window at (x, y) of it.
Image PackedPicture::resized_part(int width, int height, int x, int y, int part_width, int part_height,
                                  unsigned threads) const {
    if (empty()) throw Error("cannot resize an empty picture");
    // The window must lie inside the resized size, not inside the stored picture.
    check_part(x, y, part_width, part_height, width, height);
    check_resize(false, part_width, part_height);
    // Only the part's weights: each output pixel's taps depend on its own
    // place and the scale alone, so the part's pixels are those of the whole,
    // and the cost and memory are the part's however large the whole would
    // be (a figure zoomed far in).
    auto filter = std::make_shared<RowResizer::Filter>();
    filter->in_width = width_;
    filter->in_height = height_;
    filter->out_width = part_width;
    filter->out_height = part_height;
    // With first_out set to x, column i of this filter gets the taps of output column x + i of the
    // whole.
    filter->columns = RowResizer::taps(width_, width, x, part_width);
    filter->rows = RowResizer::taps(height_, height, y, part_height);
    for (const RowResizer::Taps& t : filter->rows) filter->window = std::max(filter->window, t.weights.size());
    const std::shared_ptr<const RowResizer::Filter> part_filter = std::move(filter);

    Image out;
    out.width = part_width;
    out.height = part_height;
    out.rgba.resize(static_cast<std::size_t>(part_width) * part_height * 4);
    const int bands = static_cast<int>(std::min<unsigned>(thread_count(threads), static_cast<unsigned>(part_height)));
    auto band = [&](int b) {
        const int begin = static_cast<int>(static_cast<long long>(part_height) * b / bands);
        const int end = static_cast<int>(static_cast<long long>(part_height) * (b + 1) / bands);
        resize_rows(part_filter, begin, end, out.rgba.data() + static_cast<std::size_t>(begin) * part_width * 4);
    };
    on_threads(bands, band);
    return out;
}

}  // namespace vesiq::tk
