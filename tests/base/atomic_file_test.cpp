// Safe file writing: permission bits survive a replacement, a failed or
// interrupted write leaves no temporary file, and reading refuses what is not
// a small regular file.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/atomic_file.hpp"
#include "base/diagnostics.hpp"
#include "base/read_file.hpp"
#include "data/temp_folder.hpp"

namespace vesiq::base {
namespace {

namespace fs = std::filesystem;
using vesiq::testing::TempFolder;

// Collects the name of every entry directly inside the folder, hidden ones included, so a leftover
// temporary file shows up as an extra name when the set is compared.
std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fills the AtomicFile's stream and commits it. A test that needs an uncommitted write builds its
// own AtomicFile instead.
void write_through(const fs::path& target, const std::string& text) {
    AtomicFile f(target);
    std::fputs(text.c_str(), f.stream());
    f.commit();
}

TEST(AtomicFile, ReplacingKeepsThePermissionBitsAndANewFileGetsTheUmaskMode) {
    TempFolder dir;
    const fs::path target = dir.path() / "figure.png";
    // The mode is set after the file exists, so the umask at creation plays no part; the
    // replacement must then carry 0640 over.
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    write_through(target, "new");
    EXPECT_EQ(slurp(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits of st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // With umask 022 a fresh file is expected to get 0644; the old mask is put back right after so
    // later tests see the usual one.
    const mode_t mask = ::umask(022);
    write_through(dir.path() / "fresh.csv", "x");
    ::umask(mask);
    ASSERT_EQ(::stat((dir.path() / "fresh.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"figure.png", "fresh.csv"}));
    // Every AtomicFile here has committed, so the process-wide count of open temporary files is
    // back to zero.
    EXPECT_EQ(temp_files_in_progress(), 0u);
}

TEST(AtomicFile, AWriteThatIsNotCommittedLeavesTheTargetAndNoTemporaryFile) {
    TempFolder dir;
    const fs::path target = dir.path() / "Summary Statistics.xlsx";
    std::ofstream(target) << "earlier";
    {
        AtomicFile f(target);
        std::fputs("half", f.stream());
        // While the write is open, its temporary file sits beside the target: two entries, one of
        // them in progress.
        EXPECT_EQ(temp_files_in_progress(), 1u);
        EXPECT_EQ(entries(dir.path()).size(), 2u);
    }
    // The AtomicFile left its scope without commit: the target keeps its old text and the
    // temporary file is gone.
    EXPECT_EQ(slurp(target), "earlier");
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Summary Statistics.xlsx"}));
    EXPECT_EQ(temp_files_in_progress(), 0u);

    // Written by name (as a library that opens the file itself does).
    AtomicFile f(target);
    // With the stream closed, another writer fills temp_path() by name, and commit still moves
    // that content onto the target.
    f.close_stream();
    std::ofstream(f.temp_path()) << "by name";
    f.commit();
    EXPECT_EQ(slurp(target), "by name");
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Summary Statistics.xlsx"}));
}

TEST(AtomicFile, AnUnwritableFolderNamesTheTarget) {
    try {
        // The constructor already throws, because no temporary file can be made there; the message
        // must quote the target and give the system's reason.
        AtomicFile f("/nonexistent-folder/x.png");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("'/nonexistent-folder/x.png'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
}

// A program interrupted in the middle of writes removes their temporary
// files and ends with 128 + the signal number: stopped by the user, by a
// closed pipe on standard output or error, or by the file size limit, which
// alone is told on standard error.
TEST(AtomicFile, ASignalRemovesTheTemporaryFilesOfWritesInProgress) {
    // A short fixed name makes the expected SIGXFSZ line exact; it is reset to "vesiq" after the
    // loop.
    set_program_name("prog");
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
        SCOPED_TRACE(signal);
        TempFolder dir;
        // The error file lies outside the folder, so the entries check below sees only kept.png.
        const fs::path err = dir.path().string() + ".stderr";  // beside the folder, not in it
        std::ofstream(dir.path() / "kept.png") << "earlier";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child sends its standard error into that file, where the parent reads it after
            // the child ends.
            if (std::FILE* f = std::fopen(err.c_str(), "w")) ::dup2(::fileno(f), STDERR_FILENO);
            install_signal_cleanup();
            // "a" holds flushed partial text and "b" is never written, so the handler must remove
            // both kinds of temporary file.
            AtomicFile a(dir.path() / "kept.png");
            AtomicFile b(dir.path() / "Cluster Counts by FOV.png");
            std::fputs("partial", a.stream());
            std::fflush(a.stream());
            ::raise(signal);
            ::_exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Exiting normally shows that a handler ran. With the default action the child would end
        // by the signal instead.
        ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal: no handler";
        // For example, SIGINT (2) must end the child with status 130.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"kept.png"}));
        EXPECT_EQ(slurp(dir.path() / "kept.png"), "earlier");
        EXPECT_EQ(slurp(err), signal == SIGXFSZ ? "prog: stopped: a file reached the file size limit of the process "
                                                  "(ulimit -f); the files being written were removed\n"
                                                : "");
        fs::remove(err);
    }
    set_program_name("vesiq");
}

// The temporary files a killed program left (kill -9) are removed by a later
// run: exactly the names AtomicFile makes, older than the run, plain files.
// Everything else stays: other hidden files, a write begun after the run
// started, a link or folder under such a name.
TEST(AtomicFile, StaleTemporaryFilesOfAKilledRunAreRemoved) {
    TempFolder dir;
    // One hour back is older than run_start, which lies one minute back, so these files count as
    // left by an earlier run.
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto made = [&](const std::string& name, bool old) {
        std::ofstream(dir.path() / name) << "x";
        if (old) fs::last_write_time(dir.path() / name, old_time);
    };
    const struct {
        const char* name;
        bool old, removed;
    } cases[] = {
        {".Cluster Counts by FOV.png.tmp-a1B2c3", true, true},
        {".sample_name.csv.tmp-ZZZZZZ", true, true},
        {".sample_name.csv.tmp-ZZZZZZ.keep", true, false},
        {".sample_name.csv.tmp-ZZZZ", true, false},
        {".sample_name.csv.tmp-ZZ_ZZZ", true, false},
        {"sample_name.csv.tmp-ZZZZZZ", true, false},
        {".hidden", true, false},
        {".tmp-ZZZZZZ", true, false},
        {".fresh.png.tmp-abcdef", false, false},
    };
    // Entries with old == false keep their fresh time, which is newer than run_start, so they must
    // survive.
    for (const auto& c : cases) made(c.name, c.old);
    fs::create_directory(dir.path() / ".folder.tmp-abcdef");
    fs::create_symlink(dir.path() / ".hidden", dir.path() / ".link.tmp-abcdef");
    // The folder is old yet not a plain file. The link points to an old file but is itself a link,
    // so both must stay.
    fs::last_write_time(dir.path() / ".folder.tmp-abcdef", old_time);

    const auto run_start = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    std::size_t expected = 0;
    // Each true flag adds one, so two removals are expected.
    for (const auto& c : cases) expected += c.removed;
    EXPECT_EQ(remove_stale_temp_files(dir.path(), run_start), expected);
    std::set<std::string> left = {".folder.tmp-abcdef", ".link.tmp-abcdef"};
    for (const auto& c : cases)
        if (!c.removed) left.insert(c.name);
    EXPECT_EQ(entries(dir.path()), left);
}

TEST(ReadRegularFile, RefusesWhatIsNoSmallRegularFile) {
    TempFolder dir;
    std::ofstream(dir.path() / "small.json") << "{}";
    // "{}" is 2 bytes, within the limit of 16, so it comes back whole.
    EXPECT_EQ(read_regular_file(dir.path() / "small.json", 16), "{}");

    ASSERT_EQ(::mkfifo((dir.path() / "fifo.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.path() / "zero.json");
    // 2000 bytes are over the 1024-byte limit given below, hence "larger than 1 KiB"; /dev/zero
    // never ends, so only the type check can refuse it.
    std::ofstream(dir.path() / "big.json") << std::string(2000, ' ');
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"fifo.json", "not a regular file"}, Case{"zero.json", "not a regular file"},
                          Case{"big.json", "larger than 1 KiB"}, Case{"missing.json", "No such file"},
                          Case{".", "a folder"}}) {
        SCOPED_TRACE(c.name);
        try {
            read_regular_file(dir.path() / c.name, 1024);
            ADD_FAILURE() << "no error";
        } catch (const FileReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            // Whatever the reason, the message must also carry the full path that was asked for.
            EXPECT_NE(std::string(e.what()).find((dir.path() / c.name).string()), std::string::npos) << e.what();
        }
    }
}

TEST(Diagnostics, OneLineWithTheProgramNameAndOneFormatForWarnings) {
    EXPECT_EQ(diagnostic_line(Severity::error, "cannot read 'x.csv'"), "vesiq: cannot read 'x.csv'");
    // Each line break and carriage return becomes a space: "two\nlines\r" turns into "two lines ".
    EXPECT_EQ(diagnostic_line(Severity::warning, "two\nlines\r"), "vesiq: warning: two lines ");
    set_program_name("vesiq-batch");
    ::testing::internal::CaptureStderr();
    warn("column 'Skew' holds 'inf'");
    report("failed");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The name is restored before any check, so a failing check cannot leave "vesiq-batch" in
    // place for later tests.
    set_program_name("vesiq");
    // A warning gets "warning: " after the program name, while an error gets no tag.
    EXPECT_EQ(err, "vesiq-batch: warning: column 'Skew' holds 'inf'\nvesiq-batch: failed\n");
}

}  // namespace
}  // namespace vesiq::base
