/*
 * Turns PNG bytes or PNG files into Image values and resizes them. Both readers begin a libpng
 * simplified read on a zeroed header and pass it to decode(). decode() sets the output to RGBA,
 * rejects sizes that do not fit, and reads the pixels into a buffer sized by PNG_IMAGE_SIZE. On
 * each failure the header is freed and Error is thrown with libpng's message.
 */
#include "tk/image.hpp"

#include <climits>
#include <cstring>
#include <png.h>
#include <stb/stb_image_resize.h>

#include "tk/error.hpp"

namespace vesiq::tk {

namespace {

// Decodes with libpng's simplified API, which keeps libpng's longjmp
// error handling inside libpng.
Image decode(png_image& header, const std::string& what) {
    header.format = PNG_FORMAT_RGBA;
    // Capping each side at INT_MAX / 4 keeps the int casts below in range, and with them width *
    // 4.
    if (header.width == 0 || header.height == 0 || header.width > INT_MAX / 4 || header.height > INT_MAX / 4) {
        png_image_free(&header);
        throw Error(what + " has an unusable picture size");
    }
    Image image;
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    image.rgba.resize(PNG_IMAGE_SIZE(header));
    if (!png_image_finish_read(&header, nullptr, image.rgba.data(), 0, nullptr)) {
        std::string message = what + " is damaged: " + header.message;
        png_image_free(&header);
        throw Error(message);
    }
    return image;
}

}  // namespace

Image decode_png(std::span<const std::uint8_t> png) {
    png_image header;
    std::memset(&header, 0, sizeof header);
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&header, png.data(), png.size())) {
        std::string message = std::string("PNG data cannot be read: ") + header.message;
        png_image_free(&header);
        throw Error(message);
    }
    return decode(header, "PNG data");
}

Image read_png(const std::string& path) {
    png_image header;
    std::memset(&header, 0, sizeof header);
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&header, path.c_str())) {
        std::string message = "cannot read PNG file '" + path + "': " + header.message;
        png_image_free(&header);
        throw Error(message);
    }
    return decode(header, "PNG file '" + path + "'");
}

Image resize(const Image& image, int width, int height) {
    // width > INT_MAX / 4 / height keeps width * height * 4 within int, as the stride and size
    // arithmetic needs; with height 1000, width may be at most INT_MAX / 4000.
    if (width < 1 || height < 1 || width > INT_MAX / 4 / height)
        throw Error("cannot resize a picture to " + std::to_string(width) + " x " + std::to_string(height));
    // The source must hold exactly width * height * 4 bytes, which matches the tight row stride
    // passed below.
    if (image.width < 1 || image.height < 1 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        throw Error("cannot resize an empty or malformed picture");
    Image out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // Four channels with channel 3 named as the alpha channel, edges clamped and a linear colour
    // space.
    int ok = stbir_resize_uint8_generic(image.rgba.data(), image.width, image.height, image.width * 4,
                                        out.rgba.data(), width, height, width * 4, 4, 3, 0, STBIR_EDGE_CLAMP,
                                        STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_LINEAR, nullptr);
    if (!ok) throw Error("resizing a picture ran out of memory");
    return out;
}

}  // namespace vesiq::tk
