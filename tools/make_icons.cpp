// make_icons LOGO.png OUTPUT_FOLDER SIZE...
//
// Writes the desktop icons: the logo scaled (bicubic) to SIZE x SIZE pixels
// for each SIZE, as OUTPUT_FOLDER/SIZExSIZE/apps/vesiq.png, the layout of
// the hicolor icon theme. Run at build time; the install copies the tree.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "plot/png_writer.hpp"
#include "tk/image.hpp"

// Writes one square PNG icon per SIZE argument, in argument order. Each size is parsed strictly
// and checked, the logo is resized to that size, and the pixels are streamed row by row to
// plot::write_png into OUTPUT_FOLDER/NxN/apps/vesiq.png. Exit code 2 means a usage or size error
// and 1 means a read or write failure. Icons already written for earlier sizes stay on disk when a
// later size fails.
int main(int argc, char** argv) {
    using namespace vesiq;
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_icons LOGO.png OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    try {
        const tk::Image logo = tk::read_png(argv[1]);
        const std::filesystem::path out = argv[2];
        for (int i = 3; i < argc; ++i) {
            const std::string_view text = argv[i];
            int size = 0;
            // The whole argument must parse: for "48px", from_chars stops at 'p', so end is not at
            // the text's end and the size is rejected, as are 0, negative values and anything
            // above 1024.
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
            if (error != std::errc() || end != text.data() + text.size() || size < 1 || size > 1024) {
                std::fprintf(stderr, "make_icons: '%s' is not an icon size\n", argv[i]);
                return 2;
            }
            const tk::Image icon = tk::resize(logo, size, size);
            const std::string side = std::to_string(size);
            // For size 48 this gives OUT/48x48/apps, the directory tree of the hicolor icon theme.
            const std::filesystem::path folder = out / (side + "x" + side) / "apps";
            std::filesystem::create_directories(folder);
            const std::string file = (folder / "vesiq.png").string();
            std::FILE* f = std::fopen(file.c_str(), "wb");
            if (!f) {
                std::fprintf(stderr, "make_icons: cannot write '%s'\n", file.c_str());
                return 1;
            }
            // Called by write_png once per row y; it copies that row's size * 4 RGBA bytes, since
            // the resized image is packed with no padding between rows.
            const auto row = [&](int y, std::uint8_t* rgba) {
                const std::uint8_t* from = icon.rgba.data() + static_cast<std::size_t>(y) * size * 4;
                std::copy(from, from + static_cast<std::size_t>(size) * 4, rgba);
            };
            // The file is closed before any exception propagates, so the handle is not left open
            // when the outer catch reports the error.
            try {
                plot::write_png(f, size, size, row, {.dpi = 96, .compression_level = 9});
            } catch (...) {
                std::fclose(f);
                throw;
            }
            // fclose can fail while flushing buffered data, so its result also counts as a write
            // failure.
            if (std::fclose(f) != 0) {
                std::fprintf(stderr, "make_icons: cannot write '%s'\n", file.c_str());
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
