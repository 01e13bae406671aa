#include "app/logo.hpp"

#include "app/base64.hpp"

namespace vesiq::app {

// Throws std::invalid_argument if the embedded text is not valid Base64.
tk::Image decode_logo() {
    std::vector<std::uint8_t> png = base64_decode(logo_png_base64());
    return tk::decode_png(png);
}

}  // namespace vesiq::app
