/*
 * Starts a program directly from an argument vector with posix_spawn, sends its standard output
 * and standard error to two fixed-name files in a scratch folder, waits for it, then reads both
 * files back into an Outcome and removes them. slurp reads a whole file as bytes and is also what
 * the tests use to compare outputs.
 */
#pragma once
// Runs a program with an argument list (no shell) and collects its standard
// output, standard error and exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Passed to posix_spawn so the child gets the test's whole environment.
extern char** environ;

namespace vesiq::batch::testing {

struct Outcome {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out, err;
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline Outcome run_program(std::vector<std::string> args, const std::filesystem::path& scratch) {
    const std::filesystem::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptors 1 and 2 are opened on the capture files before the program starts,
    // truncated so no earlier run's text is left.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    // argv points into the strings of args, which lives until the function returns, so every
    // pointer stays valid while posix_spawn runs.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome o;
    // posix_spawn does no PATH search, so argv[0] must be a path to the program.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        ADD_FAILURE() << "cannot start " << args[0];
    }
    // The capture files are read and removed whether or not the start succeeded.
    posix_spawn_file_actions_destroy(&actions);
    o.out = slurp(out);
    o.err = slurp(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return o;
}

}  // namespace vesiq::batch::testing
