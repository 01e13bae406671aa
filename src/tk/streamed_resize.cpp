#include "tk/streamed_resize.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vesiq::tk {

namespace {

float catmull_rom(float x) {
    x = std::fabs(x);
    if (x < 1.0f) return 1 - x * x * (2.5f - 1.5f * x);
    if (x < 2.0f) return 2 - x * (4 + x * (0.5f * x - 2.5f));
    return 0.0f;
}

std::uint8_t to_byte(float v) {
    const float scaled = v * 255.0f + 0.5f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(scaled);
}

}  // namespace

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw Error("cannot read file '" + path + "'");
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    const bool failed = std::ferror(f) != 0;  // a folder, for one
    std::fclose(f);
    if (failed) throw Error("cannot read file '" + path + "'");
    return bytes;
}

// For each output index: the input indices it draws on and their weights,
// summing to 1. The kernel is widened by the shrink factor when shrinking;
// indices beyond the edges are folded onto the edge pixel.
std::vector<RowResizer::Taps> RowResizer::taps(int in_size, int out_size) {
    const double scale = static_cast<double>(out_size) / in_size;
    const double stretch = scale < 1 ? 1 / scale : 1.0;  // kernel width in input pixels per unit
    const double radius = 2 * stretch;
    std::vector<Taps> out(static_cast<std::size_t>(out_size));
    for (int o = 0; o < out_size; ++o) {
        const double centre = (o + 0.5) / scale - 0.5;
        const int lo = static_cast<int>(std::floor(centre - radius)), hi = static_cast<int>(std::ceil(centre + radius));
        const int first = std::clamp(lo, 0, in_size - 1), last = std::clamp(hi, 0, in_size - 1);
        Taps& t = out[static_cast<std::size_t>(o)];
        t.first = first;
        t.weights.assign(static_cast<std::size_t>(last - first + 1), 0.0f);
        float sum = 0;
        for (int i = lo; i <= hi; ++i) {
            const float w = catmull_rom(static_cast<float>((i - centre) / stretch));
            if (w == 0.0f) continue;
            t.weights[static_cast<std::size_t>(std::clamp(i, 0, in_size - 1) - first)] += w;
            sum += w;
        }
        if (sum != 0.0f)
            for (float& w : t.weights) w /= sum;
    }
    return out;
}

RowResizer::RowResizer(int in_width, int in_height, int out_width, int out_height)
    : in_w_(in_width), in_h_(in_height) {
    if (in_width < 1 || in_height < 1 || out_width < 1 || out_height < 1 ||
        out_width > INT32_MAX / 4 / out_height)
        throw Error("cannot resize a picture of " + std::to_string(in_width) + " x " + std::to_string(in_height) +
                    " to " + std::to_string(out_width) + " x " + std::to_string(out_height));
    columns_ = taps(in_width, out_width);
    rows_ = taps(in_height, out_height);
    for (const Taps& t : rows_) window_ = std::max(window_, t.weights.size());
    ring_.assign(window_ * static_cast<std::size_t>(out_width) * 4, 0.0f);
    out_.width = out_width;
    out_.height = out_height;
    out_.rgba.resize(static_cast<std::size_t>(out_width) * out_height * 4);
}

void RowResizer::push(const std::uint8_t* rgba) {
    if (next_in_ >= in_h_) throw Error("more rows than the picture has");
    float* dst = ring_.data() + (static_cast<std::size_t>(next_in_) % window_) * out_.width * 4;
    for (int o = 0; o < out_.width; ++o) {
        const Taps& t = columns_[static_cast<std::size_t>(o)];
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
    emit_ready_rows();
}

// Output rows whose last input row has arrived, in order.
void RowResizer::emit_ready_rows() {
    const int width = out_.width;
    std::vector<float> sum(static_cast<std::size_t>(width) * 4);
    while (next_out_ < out_.height) {
        const Taps& t = rows_[static_cast<std::size_t>(next_out_)];
        if (t.first + static_cast<int>(t.weights.size()) > next_in_) return;
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (std::size_t k = 0; k < t.weights.size(); ++k) {
            const float w = t.weights[k];
            const float* src = ring_.data() + ((static_cast<std::size_t>(t.first) + k) % window_) * width * 4;
            for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += w * src[i];
        }
        std::uint8_t* dst = out_.rgba.data() + static_cast<std::size_t>(next_out_) * width * 4;
        for (int x = 0; x < width; ++x) {
            const float* p = &sum[static_cast<std::size_t>(x) * 4];
            const float a = p[3];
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
    if (next_in_ != in_h_ || next_out_ != out_.height) throw Error("the picture ended before its last row");
    return std::move(out_);
}

namespace {

struct Reader {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
    char message[256] = "";
};

void read_bytes(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->data.size() - r->at < length) png_error(png, "the data end early");
    std::memcpy(out, r->data.data() + r->at, length);
    r->at += length;
}

void on_error(png_structp png, png_const_charp msg) {
    auto* r = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", msg);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

enum class Step { header, rows };

// All libpng calls live here, between setjmp and the end of the function;
// nothing in this frame needs a destructor. With `resizer` null only the
// header is read into `size`. Returns false with reader->message set on
// failure; an exception from the resizer releases libpng's state first.
bool decode(Reader* reader, PictureSize* size, RowResizer* (*make)(void*, PictureSize), void* context,
            std::uint8_t* (*row_buffer)(void*, std::size_t)) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reader, on_error, on_warning);
    if (!png) {
        std::snprintf(reader->message, sizeof reader->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (!reader->message[0]) std::snprintf(reader->message, sizeof reader->message, "out of memory");
        return false;
    }
    png_set_read_fn(png, reader, read_bytes);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    size->width = static_cast<int>(png_get_image_width(png, info));
    size->height = static_cast<int>(png_get_image_height(png, info));
    if (!make) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    // Every colour type and depth to 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    RowResizer* resizer = nullptr;
    std::uint8_t* row = nullptr;
    try {
        resizer = make(context, *size);
        row = row_buffer(context, png_get_rowbytes(png, info));
    } catch (...) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    if (passes != 1) png_error(png, "interlaced pictures are read whole");
    for (int y = 0; y < size->height; ++y) {
        png_read_row(png, row, nullptr);
        try {
            resizer->push(row);
        } catch (...) {
            png_destroy_read_struct(&png, &info, nullptr);
            throw;
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct Target {
    int width, height;
    std::unique_ptr<RowResizer> resizer;
    std::vector<std::uint8_t> row;
};

}  // namespace

PictureSize png_size(std::span<const std::uint8_t> png) {
    Reader reader{png};
    PictureSize size;
    if (!decode(&reader, &size, nullptr, nullptr, nullptr))
        throw Error(std::string("PNG data cannot be read: ") + reader.message);
    return size;
}

Image decode_png_resized(std::span<const std::uint8_t> png, int width, int height) {
    Reader reader{png};
    PictureSize size;
    Target target{width, height, nullptr, {}};
    auto make = [](void* context, PictureSize full) -> RowResizer* {
        auto* t = static_cast<Target*>(context);
        t->resizer = std::make_unique<RowResizer>(full.width, full.height, t->width, t->height);
        return t->resizer.get();
    };
    auto buffer = [](void* context, std::size_t bytes) {
        auto* t = static_cast<Target*>(context);
        t->row.resize(bytes);
        return t->row.data();
    };
    if (!decode(&reader, &size, make, &target, buffer)) {
        if (std::strcmp(reader.message, "interlaced pictures are read whole") == 0)
            return resize(decode_png(png), width, height);
        throw Error(std::string("PNG data is damaged: ") + reader.message);
    }
    return target.resizer->finish();
}

}  // namespace vesiq::tk
