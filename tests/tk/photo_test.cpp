// Photo images filled from RGBA pictures.

#include <gtest/gtest.h>

#include "tk/interp.hpp"
#include "tk/photo.hpp"

namespace vesiq::tk {
namespace {

Image gradient(int width, int height) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(20 * y),
                                                 77, static_cast<std::uint8_t>(x == 0 && y == 0 ? 0 : 255)});
    return image;
}

TEST(Photo, HoldsThePixelsAndTheirTransparency) {
    Interp tk;
    Photo photo(tk, gradient(3, 2));
    EXPECT_EQ(photo.width(), 3);
    EXPECT_EQ(photo.height(), 2);
    EXPECT_EQ(tk.call("image", "width", photo.name()), "3");
    EXPECT_EQ(tk.call("image", "height", photo.name()), "2");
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
    photo.put(gradient(4, 5));
    EXPECT_EQ(tk.call("image", "width", photo.name()), "4");
    EXPECT_EQ(tk.call("image", "height", photo.name()), "5");
    EXPECT_EQ(tk.call(photo.name(), "get", 3, 4), "30 80 77");
    EXPECT_THROW(photo.put(Image{}), Error);
}

TEST(Photo, IsDeletedWithItsObjectAndMovesCleanly) {
    Interp tk;
    std::string name;
    {
        Photo photo(tk, gradient(2, 2));
        name = photo.name();
        Photo moved = std::move(photo);
        EXPECT_EQ(moved.name(), name);
        EXPECT_NE(tk.call("lsearch", "-exact", tk.call("image", "names"), name), "-1");
    }
    EXPECT_EQ(tk.call("lsearch", "-exact", tk.call("image", "names"), name), "-1");
    EXPECT_THROW(Photo(tk, Image{}), Error);
}

}  // namespace
}  // namespace vesiq::tk
