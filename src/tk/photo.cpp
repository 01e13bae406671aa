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
    if (image.width < 1 || image.height < 1 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        throw Error("a photo needs a picture of at least 1 x 1 pixels");
    if (image.width != width_ || image.height != height_) set_size(image.width, image.height);
    put_rows(image, 0);
}

namespace {

Tk_PhotoHandle find_photo(Interp* tk, const std::string& name) {
    if (!tk) throw Error("photo used after it was moved from");
    Tk_PhotoHandle handle = Tk_FindPhoto(tk->raw(), name.c_str());
    if (!handle) throw Error("photo image '" + name + "' no longer exists");
    return handle;
}

[[noreturn]] void fail(Interp* tk) {
    std::string message = Tcl_GetStringResult(tk->raw());
    Tcl_ResetResult(tk->raw());
    throw Error("cannot fill photo image: " + message);
}

}  // namespace

void Photo::set_size(int width, int height) {
    if (width < 1 || height < 1) throw Error("a photo needs a size of at least 1 x 1 pixels");
    Tk_PhotoHandle handle = find_photo(tk_, name_);
    // Down to one pixel first: Tk would otherwise make the new pixel store
    // (and the display its new pixmap) while the old one is still held, and
    // copy over the old pixels that are about to be replaced.
    if (Tk_PhotoSetSize(tk_->raw(), handle, 1, 1) != TCL_OK) fail(tk_);
    width_ = height_ = 1;
    if (Tk_PhotoSetSize(tk_->raw(), handle, width, height) != TCL_OK) fail(tk_);
    width_ = width;
    height_ = height;
}

void Photo::put_rows(const Image& band, int y) {
    if (band.width != width_ || band.height < 1 || y < 0 || band.height > height_ - y ||
        band.rgba.size() != static_cast<std::size_t>(band.width) * band.height * 4)
        throw Error("a band of " + std::to_string(band.width) + " x " + std::to_string(band.height) +
                    " pixels does not fit a photo of " + std::to_string(width_) + " x " + std::to_string(height_) +
                    " at row " + std::to_string(y));
    Tk_PhotoHandle handle = find_photo(tk_, name_);
    bool opaque = true;
    for (std::size_t i = 3; i < band.rgba.size() && opaque; i += 4) opaque = band.rgba[i] == 255;
    Tk_PhotoImageBlock block{};
    block.pixelPtr = const_cast<unsigned char*>(band.rgba.data());
    block.width = band.width;
    block.height = band.height;
    block.pitch = band.width * 4;
    block.pixelSize = 4;
    block.offset[0] = 0;
    block.offset[1] = 1;
    block.offset[2] = 2;
    // An opaque band is given without its alpha: the same pixels, and Tk
    // then neither traces the transparent parts nor scans the whole photo
    // for partly transparent ones at every band.
    block.offset[3] = opaque ? 4 : 3;
    if (Tk_PhotoPutBlock(tk_->raw(), handle, &block, 0, y, band.width, band.height, TK_PHOTO_COMPOSITE_SET) !=
        TCL_OK)
        fail(tk_);
}

}  // namespace vesiq::tk
