// The reader of "sample_name.csv": any bytes either give a prefill table
// with the three columns or a LoadError.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/load_error.hpp"
#include "data/load_prefill.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const vesiq::table::Table t = vesiq::data::parse_prefill(
            std::string_view(reinterpret_cast<const char*>(data), size), "sample_name.csv");
        for (const char* name : {"Lane", "Sample Name", "Chip #"})
            if (!t.has(name)) __builtin_trap();
    } catch (const vesiq::data::LoadError&) {
    }
    return 0;
}
