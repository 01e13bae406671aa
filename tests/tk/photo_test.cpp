// Photo images filled from RGBA pictures.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tk/interp.hpp"
#include "tk/photo.hpp"

namespace vesiq::tk {
namespace {

// Red is 10 * x and green 20 * y, cut to the low byte; blue is 77 and only the top-left pixel is
// fully transparent.
Image gradient(int width, int height) {
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    std::uint8_t* p = image.rgba.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = static_cast<std::uint8_t>(10 * x);
            p[1] = static_cast<std::uint8_t>(20 * y);
            p[2] = 77;
            p[3] = x == 0 && y == 0 ? 0 : 255;
        }
    return image;
}

TEST(Photo, HoldsThePixelsAndTheirTransparency) {
    Interp tk;
    Photo photo(tk, gradient(3, 2));
    EXPECT_EQ(photo.width(), 3);
    EXPECT_EQ(photo.height(), 2);
    EXPECT_EQ(tk.call("image", "width", photo.name()), "3");
    EXPECT_EQ(tk.call("image", "height", photo.name()), "2");
    // get reports only red, green and blue; alpha is read through transparency get.
    EXPECT_EQ(tk.call(photo.name(), "get", 2, 1), "20 20 77");
    EXPECT_EQ(tk.call(photo.name(), "get", 1, 0), "10 0 77");
    EXPECT_EQ(tk.call(photo.name(), "transparency", "get", 0, 0), "1");
    EXPECT_EQ(tk.call(photo.name(), "transparency", "get", 1, 0), "0");
    // A label shows it.
    tk.call("ttk::label", ".l", "-image", photo.name());
    tk.call("pack", ".l");
    tk.update();
    EXPECT_EQ(tk.call(".l", "cget", "-image"), photo.name());
}

TEST(Photo, PutReplacesPixelsAndSize) {
    Interp tk;
    Photo photo(tk, gradient(30, 20));
    // put takes the new picture's size: pixel (3, 4) of a 4 x 5 gradient is 30, 80, 77.
    photo.put(gradient(4, 5));
    EXPECT_EQ(tk.call("image", "width", photo.name()), "4");
    EXPECT_EQ(tk.call("image", "height", photo.name()), "5");
    EXPECT_EQ(tk.call(photo.name(), "get", 3, 4), "30 80 77");
    EXPECT_THROW(photo.put(Image{}), Error);
}

TEST(Photo, TakesBandsOfRowsAfterANewSize) {
    Interp tk;
    Photo photo(tk, gradient(6, 3));
    // The label keeps the photo displayed, so its size changes while shown.
    tk.call("label", ".l", "-image", photo.name());  // shown: the display holds a copy too
    tk.call("pack", ".l");
    tk.update();
    // set_size blanks every pixel, so each must come from the bands put below.
    photo.set_size(4, 5);
    EXPECT_EQ(tk.call("image", "width", photo.name()), "4");
    EXPECT_EQ(tk.call("image", "height", photo.name()), "5");
    // Blank at first: nothing of the old pixels is kept.
    EXPECT_EQ(tk.call(photo.name(), "transparency", "get", 1, 1), "1");
    const Image all = gradient(4, 5);
    auto rows = [&](int first, int count) {
        Image band{4, count, {}};
        // A row of 4 RGBA pixels is 16 bytes, so the band holds rows first to first + count - 1.
        band.rgba.assign(all.rgba.begin() + first * 16, all.rgba.begin() + (first + count) * 16);
        return band;
    };
    photo.put_rows(rows(0, 2), 0);  // holds the one transparent pixel
    photo.put_rows(rows(2, 3), 2);  // opaque
    tk.update();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x) {
            auto p = all.pixel(x, y);
            EXPECT_EQ(tk.call(photo.name(), "get", x, y),
                      std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]));
            EXPECT_EQ(tk.call(photo.name(), "transparency", "get", x, y), p[3] == 0 ? "1" : "0");
        }
    // A band that does not fit: wider, past the last row, above the first.
    EXPECT_THROW(photo.put_rows(gradient(5, 1), 0), Error);
    // Two rows from row 4 would reach row 5 of a 5-row photo.
    EXPECT_THROW(photo.put_rows(rows(0, 2), 4), Error);
    EXPECT_THROW(photo.put_rows(rows(0, 1), -1), Error);
    // A width of 0 is refused.
    EXPECT_THROW(photo.set_size(0, 3), Error);
    tk.call("destroy", ".l");
}

TEST(Photo, IsDeletedWithItsObjectAndMovesCleanly) {
    Interp tk;
    std::string name;
    {
        Photo photo(tk, gradient(2, 2));
        name = photo.name();
        // The moved-from photo must not delete the image when it goes out of scope; the image
        // lives until moved does.
        Photo moved = std::move(photo);
        EXPECT_EQ(moved.name(), name);
        // lsearch gives -1 only when the name is not among the images.
        EXPECT_NE(tk.call("lsearch", "-exact", tk.call("image", "names"), name), "-1");
    }
    EXPECT_EQ(tk.call("lsearch", "-exact", tk.call("image", "names"), name), "-1");
    // A picture with no pixels makes no photo.
    EXPECT_THROW(Photo(tk, Image{}), Error);
}

}  // namespace
}  // namespace vesiq::tk
