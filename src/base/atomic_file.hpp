#pragma once
// Writing a file safely: the data go to a hidden temporary file in the
// target's folder (".NAME.tmp-XXXXXX"), which replaces the target only once
// it is complete and flushed to disk. Every file the program writes goes
// through here, so this is the one place that knows about temporary files.
//
//   base::AtomicFile out(folder / "figure.png");
//   std::fwrite(data, 1, size, out.stream());
//   out.commit();                    // fsync, then rename onto the target
//
//   base::AtomicFile book(target);   // a library that writes by file name
//   book.close_stream();
//   write_with_library(book.temp_path());
//   book.commit();
//
// A replaced file keeps its permission bits; a new one gets the usual mode
// (0666 less the umask). An uncommitted temporary file is removed by the
// destructor, and by the handlers of install_signal_cleanup() when the
// program is interrupted while the write is in progress.

#include <cstdio>
#include <filesystem>

namespace vesiq::base {

class AtomicFile {
public:
    // Creates the temporary file; throws std::runtime_error naming the target
    // when the folder cannot be written.
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The open temporary file; null after close_stream() or commit().
    std::FILE* stream() { return file_; }
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temp_path() const { return temp_; }
    // Closes the stream so that something else may write the temporary file
    // by its name; throws like commit() when the stream had a write error.
    void close_stream();
    // Flushes the temporary file to disk and renames it onto the target.
    // Throws std::runtime_error naming the target and the system error.
    void commit();

private:
    [[noreturn]] void fail(const char* what, int error) const;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    int slot_ = -1;  // the entry in the table of temporary files in progress
    bool committed_ = false;
};

// Installs handlers for SIGINT, SIGTERM, SIGHUP, SIGPIPE and SIGXFSZ that
// remove the temporary files of the writes in progress and end the program
// with status 128 + the signal number (SIGXFSZ with a line on standard error
// that tells the file size limit). Call once at the start of a program, after
// base::set_program_name().
void install_signal_cleanup();

// Removes the temporary files that writes into `folder` left behind when
// their program was killed outright (SIGKILL, a power cut): files named as
// this class names them (".NAME.tmp-XXXXXX"), plain files only, last written
// before `before` (the start of the run that cleans up, so that no write in
// progress is touched). Returns how many were removed; what cannot be removed
// stays.
std::size_t remove_stale_temp_files(const std::filesystem::path& folder, std::filesystem::file_time_type before);

// The temporary files of the writes in progress (for tests).
std::size_t temp_files_in_progress();

}  // namespace vesiq::base
