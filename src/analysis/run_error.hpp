#pragma once
// A step of the analysis run that failed: its message names the step first,
// e.g. "clusterCount: no column 'Chip #' in the table".

#include <stdexcept>
#include <string>

#include "analysis/run_steps.hpp"

namespace vesiq::analysis {

class RunError : public std::runtime_error {
public:
    RunError(RunStep step, const std::string& message) : RunError(std::string(step_name(step)), message) {}
    // A failure beside the steps, e.g. "plot viewer \"Cluster Counts\"".
    RunError(std::string step, const std::string& message)
        : std::runtime_error(step + ": " + message), step_(std::move(step)) {}
    const std::string& step() const { return step_; }

private:
    std::string step_;
};

}  // namespace vesiq::analysis
