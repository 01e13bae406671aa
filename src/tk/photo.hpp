#pragma once
// A Tk photo image filled from RGBA pixels, for -image of labels and buttons.
//
//   tk::Photo logo(tk, tk::resize(picture, 127, 127));
//   tk.call("ttk::label", ".logo", "-image", logo.name());

#include <memory>
#include <string>

#include "tk/image.hpp"

namespace vesiq::tk {

class Interp;

class Photo {
public:
    // Creates a photo image with a unique name holding the picture.
    Photo(Interp& tk, const Image& image);
    // Deletes the image; widgets that show it go blank.
    ~Photo();
    Photo(Photo&& other) noexcept;
    Photo& operator=(Photo&& other) noexcept;
    Photo(const Photo&) = delete;
    Photo& operator=(const Photo&) = delete;

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Replaces the pixels; the photo takes the new picture's size.
    void put(const Image& image);
    // A new size, every pixel blank. The old pixels (and the display's copy
    // of them) go first, so that the old and the new are never held at once.
    void set_size(int width, int height);
    // Replaces full rows from row `y` on with a band of the photo's width.
    void put_rows(const Image& band, int y);

private:
    void release() noexcept;
    Interp* tk_ = nullptr;
    std::shared_ptr<const bool> alive_;
    std::string name_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace vesiq::tk
