// The palette reader: any bytes either give two colour lists or a LoadError.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/load_error.hpp"
#include "data/palettes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const vesiq::data::Palettes p =
            vesiq::data::parse_palettes(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
        if (p.sample.empty() || p.trendline.empty()) __builtin_trap();
    } catch (const vesiq::data::LoadError&) {
    }
    return 0;
}
