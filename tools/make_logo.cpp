// make_logo OUTPUT.png
//
// Draws the program's logo with Cairo: a vesicle (a glowing sphere with a
// double membrane) carrying three coloured marker dots, on the dark
// background of the program's windows. Writes a 512 x 512, 8-bit RGB PNG
// without alpha: the largest desktop icon's size, about four times the 127 pixels
// the windows show. The result is kept in assets/logo.png.

#include <cairo.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Draws a fixed logo into a 512 x 512 Cairo image surface and saves it as a PNG. draw() paints the
// layers back to front: background, tile, sphere, membrane rings, gloss, and the markers on their
// stalks. All geometry is written as fractions of size, so changing size rescales the picture.
// write_rgb_png then unpacks Cairo's 32-bit pixels into packed RGB bytes for libpng's simplified
// write API.
constexpr int size = 512;
constexpr double pi = std::numbers::pi;

struct Rgb {
    double r, g, b;
};

// Splits 0xRRGGBB into components in 0..1; for 0x34d399, r = 0x34/255 ≈ 0.204.
Rgb hex(unsigned v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

void set(cairo_t* cr, Rgb c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void rounded_square(cairo_t* cr, double x, double y, double side, double radius) {
    // A new sub-path keeps Cairo from drawing a line from the current point to the first arc. The
    // four corner arcs then run clockwise from the top-right corner, since y grows downward.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + side - radius, y + radius, radius, -pi / 2, 0);
    cairo_arc(cr, x + side - radius, y + side - radius, radius, 0, pi / 2);
    cairo_arc(cr, x + radius, y + side - radius, radius, pi / 2, pi);
    cairo_arc(cr, x + radius, y + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// A soft halo and a bright dot with a small highlight.
void marker(cairo_t* cr, double x, double y, double radius, Rgb colour) {
    // The halo fades from alpha 0.55 at 0.6 radius to fully clear at 2.6 radius, and it is filled
    // before the body so that the dot covers its centre.
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, radius * 0.6, x, y, radius * 2.6);
    cairo_pattern_add_color_stop_rgba(glow, 0, colour.r, colour.g, colour.b, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, colour.r, colour.g, colour.b, 0.0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, x, y, radius * 2.6, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);

    // The gradient's inner circle sits up and to the left of the centre, giving a white highlight
    // there. The colour reaches full strength at 0.35 of the way out and darkens to 70 percent at
    // the rim.
    cairo_pattern_t* body = cairo_pattern_create_radial(x - radius * 0.35, y - radius * 0.35, radius * 0.1, x, y, radius);
    cairo_pattern_add_color_stop_rgb(body, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(body, 0.35, colour.r, colour.g, colour.b);
    cairo_pattern_add_color_stop_rgb(body, 1, colour.r * 0.7, colour.g * 0.7, colour.b * 0.7);
    cairo_set_source(cr, body);
    cairo_arc(cr, x, y, radius, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
}

void draw(cairo_t* cr) {
    const double s = size;
    const double c = s / 2;

    // The window background, then a slightly lighter tile.
    set(cr, hex(0x16191d));
    cairo_paint(cr);
    // With s = 512 the tile starts at 20.48 px, is 471.04 px wide and has corners of radius 81.92
    // px.
    rounded_square(cr, s * 0.04, s * 0.04, s * 0.92, s * 0.16);
    cairo_pattern_t* tile = cairo_pattern_create_linear(0, 0, 0, s);
    cairo_pattern_add_color_stop_rgb(tile, 0, 0x24 / 255.0, 0x2a / 255.0, 0x33 / 255.0);
    cairo_pattern_add_color_stop_rgb(tile, 1, 0x1a / 255.0, 0x1e / 255.0, 0x24 / 255.0);
    cairo_set_source(cr, tile);
    // fill_preserve keeps the rounded path, so the stroke below outlines the same shape.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(tile);
    set(cr, hex(0x3b434d));
    cairo_set_line_width(cr, s * 0.008);
    cairo_stroke(cr);

    // The vesicle: a sphere lit from the upper left.
    const double r = s * 0.30;
    cairo_pattern_t* lumen = cairo_pattern_create_radial(c - r * 0.35, c - r * 0.4, r * 0.05, c, c, r);
    cairo_pattern_add_color_stop_rgb(lumen, 0, 0x7d / 255.0, 0xd3 / 255.0, 0xfc / 255.0);
    cairo_pattern_add_color_stop_rgb(lumen, 0.45, 0x25 / 255.0, 0x63 / 255.0, 0xeb / 255.0);
    cairo_pattern_add_color_stop_rgb(lumen, 1, 0x1e / 255.0, 0x1b / 255.0, 0x4b / 255.0);
    cairo_set_source(cr, lumen);
    cairo_arc(cr, c, c, r, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(lumen);

    // The lipid bilayer: two light rings.
    set(cr, hex(0xdbeafe), 0.95);
    cairo_set_line_width(cr, s * 0.022);
    cairo_arc(cr, c, c, r, 0, 2 * pi);
    cairo_stroke(cr);
    set(cr, hex(0xdbeafe), 0.55);
    cairo_set_line_width(cr, s * 0.012);
    cairo_arc(cr, c, c, r * 0.86, 0, 2 * pi);
    cairo_stroke(cr);

    // A gloss on the upper left.
    cairo_save(cr);
    cairo_translate(cr, c - r * 0.38, c - r * 0.45);
    cairo_rotate(cr, -pi / 4);
    cairo_scale(cr, 1.0, 0.55);
    cairo_pattern_t* gloss = cairo_pattern_create_radial(0, 0, 0, 0, 0, r * 0.32);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, gloss);
    cairo_arc(cr, 0, 0, r * 0.32, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);

    // Three markers bound to the membrane, in three channel colours.
    struct Marker {
        double degrees;
        unsigned colour;
    };
    // Angles are in degrees measured with y pointing down, so -50 lies to the upper right and 70
    // to the lower right.
    const Marker markers[] = {{-50, 0x34d399}, {70, 0xf472b6}, {190, 0xfbbf24}};
    for (const Marker& m : markers) {
        double a = m.degrees * pi / 180;
        // Marker centres sit 1.05 r (161.28 px) from the centre, just outside the outer ring.
        double x = c + r * 1.05 * std::cos(a);
        double y = c + r * 1.05 * std::sin(a);
        // A short stalk from the membrane to the marker.
        set(cr, hex(0xdbeafe), 0.9);
        cairo_set_line_width(cr, s * 0.014);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, c + r * std::cos(a), c + r * std::sin(a));
        cairo_line_to(cr, x, y);
        cairo_stroke(cr);
        marker(cr, x, y, s * 0.062, hex(m.colour));
    }
}

// Expects an RGB24 image surface that has already been flushed; it returns false after printing
// libpng's message.
bool write_rgb_png(const char* path, cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);

    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t px;
            // RGB24 keeps each pixel as a native-endian 32-bit word with R in bits 16 to 23, G in
            // bits 8 to 15 and B in bits 0 to 7. Rows start stride bytes apart, which can exceed
            // width * 4. memcpy reads the word without relying on alignment.
            std::memcpy(&px, data + static_cast<std::size_t>(y) * stride + x * 4, 4);
            unsigned char* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            out[0] = static_cast<unsigned char>(px >> 16);
            out[1] = static_cast<unsigned char>(px >> 8);
            out[2] = static_cast<unsigned char>(px);
        }
    }

    png_image image;
    // The simplified API requires a zeroed png_image with only the version and the fields below
    // set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The row stride is width * 3, matching the packed buffer, and no colormap is passed.
    if (!png_image_write_to_file(&image, path, 0, rgb.data(), width * 3, nullptr)) {
        std::fprintf(stderr, "make_logo: cannot write '%s': %s\n", path, image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_logo OUTPUT.png\n");
        return 2;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    draw(cr);
    cairo_destroy(cr);
    // Pending drawing must reach the surface memory before write_rgb_png reads the pixel data.
    cairo_surface_flush(surface);
    // A surface in an error state is not written; the && skips the write.
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && write_rgb_png(argv[1], surface);
    cairo_surface_destroy(surface);
    return ok ? 0 : 1;
}
