#pragma once
// Texts named in a message, each in single quotes: "'S1', 'S2', 'S10'".

#include <string>
#include <vector>

namespace vesiq::base {

inline std::string quoted_list(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "'" : ", '") + s + "'";
    return out;
}

}  // namespace vesiq::base
