#pragma once
// The error of results loading: the message names the folder, file, line or column concerned.

#include <stdexcept>

namespace vesiq::data {

class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vesiq::data
