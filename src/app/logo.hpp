#pragma once
// The program's logo, carried inside the executable.

#include <string_view>

#include "tk/image.hpp"

namespace vesiq::app {

// The Base64 text of assets/logo.png (a 512 x 512 RGB PNG), generated
// from the file when the program is built.
std::string_view logo_png_base64();

// Decodes the embedded logo to a full-size picture.
tk::Image decode_logo();

}  // namespace vesiq::app
