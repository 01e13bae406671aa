#include "tk/photo.hpp"

#include <tcl.h>
#include <tk.h>

#include "tk/interp.hpp"

namespace vesiq::tk {

Photo::Photo(Interp& tk, const Image& image)
    : tk_(&tk), alive_(tk.alive()), name_(tk.unique_name("vesiq_photo")) {
    tk.call("image", "create", "photo", name_);
    try {
        put(image);
    } catch (...) {
        release();
        throw;
    }
}

Photo::~Photo() { release(); }

Photo::Photo(Photo&& other) noexcept
    : tk_(other.tk_), alive_(std::move(other.alive_)), name_(std::move(other.name_)),
      width_(other.width_), height_(other.height_) {
    other.tk_ = nullptr;
}

Photo& Photo::operator=(Photo&& other) noexcept {
    if (this != &other) {
        release();
        tk_ = other.tk_;
        alive_ = std::move(other.alive_);
        name_ = std::move(other.name_);
        width_ = other.width_;
        height_ = other.height_;
        other.tk_ = nullptr;
    }
    return *this;
}

void Photo::release() noexcept {
    if (tk_ && alive_ && *alive_) {
        try {
            tk_->call("image", "delete", name_);
        } catch (...) {
            // Already deleted from Tcl; nothing left to free.
        }
    }
    tk_ = nullptr;
}

void Photo::put(const Image& image) {
    if (!tk_) throw Error("photo used after it was moved from");
    if (image.width < 1 || image.height < 1 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        throw Error("a photo needs a picture of at least 1 x 1 pixels");
    Tk_PhotoHandle handle = Tk_FindPhoto(tk_->raw(), name_.c_str());
    if (!handle) throw Error("photo image '" + name_ + "' no longer exists");

    Tk_PhotoImageBlock block{};
    block.pixelPtr = const_cast<unsigned char*>(image.rgba.data());
    block.width = image.width;
    block.height = image.height;
    block.pitch = image.width * 4;
    block.pixelSize = 4;
    block.offset[0] = 0;
    block.offset[1] = 1;
    block.offset[2] = 2;
    block.offset[3] = 3;
    if (Tk_PhotoSetSize(tk_->raw(), handle, image.width, image.height) != TCL_OK ||
        Tk_PhotoPutBlock(tk_->raw(), handle, &block, 0, 0, image.width, image.height,
                         TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
        std::string message = Tcl_GetStringResult(tk_->raw());
        Tcl_ResetResult(tk_->raw());
        throw Error("cannot fill photo image: " + message);
    }
    width_ = image.width;
    height_ = image.height;
}

}  // namespace vesiq::tk
