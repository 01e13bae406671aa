#pragma once
// A step of the analysis run that failed: its message names the step first,
// e.g. "clusterCount: no column 'Chip #' in the table".

#include <stdexcept>
#include <string>

namespace vesiq::analysis {

class RunError : public std::runtime_error {
public:
    RunError(std::string step, const std::string& message)
        : std::runtime_error(step + ": " + message), step_(std::move(step)) {}
    const std::string& step() const { return step_; }

private:
    std::string step_;
};

}  // namespace vesiq::analysis
