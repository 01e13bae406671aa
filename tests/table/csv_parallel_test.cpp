// Reading several files at the same time gives what reading them one after the other gives:
// the same table, origins and warnings, and for a folder with bad files the same error, that of
// the first bad file in file order, whichever worker meets its file first.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "table/csv_reader.hpp"
#include "table/csv_writer.hpp"

using namespace vesiq::table;
namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    explicit Folder(const std::string& name) {
        path = fs::temp_directory_path() / ("vesiq_csv_parallel_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
};

// Everything a read tells: the table with its column types, the rows' origins (lines and
// steps) and the warnings, or the error. A chunk size of 0 reads with the default.
std::string read_all(const std::vector<fs::path>& files, unsigned threads, std::size_t chunk_bytes = 0) {
    std::vector<std::string> warnings;
    std::vector<FileRows> origins;
    try {
        Table t =
            read_csv_files(files, {.warnings = &warnings, .threads = threads, .chunk_bytes = chunk_bytes}, &origins);
        std::string out = to_csv_text(t);
        // (With the cells' width: reading in parallel must keep them as narrow as reading alone.)
        for (const Column& c : t) {
            out += std::string(type_name(c.type()));
            if (c.type() == ColumnType::whole) out += "/" + std::to_string(c.wholes().width());
            if (c.type() == ColumnType::text) out += "/" + std::to_string(c.texts().width());
            out += ";";
        }
        out += "\n";
        for (const FileRows& f : origins) {
            out += f.file.filename().string() + " " + std::to_string(f.first_row) + "+" + std::to_string(f.rows) + ":";
            for (std::size_t r = 0; r < f.rows; ++r) out += " " + std::to_string(f.line_of(r));
            out += " steps";
            for (const auto& [row, line] : f.steps) out += " " + std::to_string(row) + "@" + std::to_string(line);
            out += "\n";
        }
        for (const std::string& w : warnings) out += "warning: " + w + "\n";
        return out;
    } catch (const CsvError& e) {
        return std::string("error: ") + e.what();
    }
}

struct Case {
    std::string name;
    std::vector<std::string> files;  // contents, in file order
    bool fails;
};

}  // namespace

TEST(CsvParallel, SameTableWarningsAndErrorAsOneFileAfterAnother) {
    const std::string good1 = "dataset,n,m,flag,note\nA,1,1,true,x\nA,2,2,false,\"two\nlines\"\n";
    const std::string good2 = "m,dataset,n,extra,extra\n2.5,B,3,NA,1\n\n3.5,C,4,7,2\n";
    const std::string good3 = "dataset,n,flag,note\nD,5,TRUE,y\nE,,False,x\n";
    const std::string no_rows = "dataset,n\n";
    const std::string text_n = "dataset,n\nF,abc\n";
    const std::string bool_m = "dataset,m\nG,True\n";
    const std::string ragged = "dataset,n\nH,1,2\n";
    const std::string bad_utf8 = "dataset,n\nI\xff,1\n";
    const std::string binary = std::string("dataset,n\n\0\0", 12);
    const std::string empty;
    const std::string flips = "dataset,n,v\nJ,6,5\nK,7,abc\n";
    const std::vector<Case> cases = {
        {"good", {good1, good2, good3, no_rows, good1}, false},
        {"negative zeros in whole files after a real one", {"dataset,n\nA,1.5\n", "dataset,n\nB,-0\nB,1\n", "dataset,n\nC,-00\n"}, false},
        {"one file", {good2}, false},
        {"text flips within a file", {good1, flips, good3}, false},
        {"text where earlier files hold numbers", {good1, good2, text_n, good3}, true},
        {"booleans where earlier files hold numbers", {good1, good2, bool_m}, true},
        {"ragged row before a type conflict", {good1, ragged, text_n, good2}, true},
        {"type conflict before a ragged row", {good1, text_n, ragged, good2}, true},
        {"bad file last", {good1, good2, good3, bad_utf8}, true},
        {"bad file first", {binary, good1, good2}, true},
        {"two bad files", {good1, empty, good2, binary}, true},
    };
    for (const Case& c : cases) {
        Folder folder(std::to_string(&c - cases.data()));
        std::vector<fs::path> files;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            files.push_back(folder.path / ("f" + std::to_string(i) + "_results_batch.csv"));
            std::ofstream(files.back(), std::ios::binary) << c.files[i];
        }
        const std::string serial = read_all(files, 1);
        EXPECT_EQ(serial.rfind("error: ", 0) == 0, c.fails) << c.name << ": " << serial;
        for (unsigned threads : {2U, 3U, 8U}) EXPECT_EQ(read_all(files, threads), serial) << c.name << ", " << threads << " threads";
        // A missing file is its own error, at its place in file order.
        files.insert(files.begin() + static_cast<std::ptrdiff_t>(files.size() / 2), folder.path / "absent.csv");
        const std::string serial_missing = read_all(files, 1);
        EXPECT_NE(serial_missing.find("error: "), std::string::npos) << c.name;
        EXPECT_EQ(read_all(files, 2), serial_missing) << c.name << ", with a missing file";
    }
}

namespace {

// Rows "name,i,i/2,flag" numbered from `from`: enough lines to cut a file into many chunks.
std::string rows(int from, int count, const std::string& line_end = "\n") {
    std::string out;
    for (int i = from; i < from + count; ++i)
        out += "S" + std::to_string(i % 7) + "," + std::to_string(i) + "," + std::to_string(i / 2.0) + "," +
               (i % 3 ? "True" : "false") + line_end;
    return out;
}

std::string repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

}  // namespace

// A large file is read in chunks cut at line ends; whatever falls on a chunk's edge (a blank
// line, a CRLF, a quoted line break, the first text of a column, a bad row), the table, the
// rows' lines, the warnings and the error are those of reading the file in one piece.
TEST(CsvParallel, ChunksOfAFileGiveWhatTheWholeFileGives) {
    const std::string header = "name,n,half,flag\n";
    const std::string plain = header + rows(0, 40);
    const std::vector<Case> cases = {
        {"plain", {plain, plain}, false},
        {"blank lines and no line end at the end", {header + "\n" + rows(0, 20) + "\n\n" + rows(20, 20) + "S,1,2,True"}, false},
        {"CRLF", {"name,n,half,flag\r\n" + rows(0, 40, "\r\n"), header + rows(40, 30, "\r\n")}, false},
        {"CR only", {"name,n,half,flag\r" + rows(0, 40, "\r")}, false},
        {"byte-order mark and repeated names", {"\xEF\xBB\xBFname,n,n,flag\n" + rows(0, 40)}, false},
        {"missing and not finite late in the file", {header + rows(0, 30) + "S,NA,inf,True\n" + rows(30, 10)}, false},
        {"whole numbers turn real late in the file", {header + rows(0, 30) + "S,2.5,1,True\n" + rows(30, 10)}, false},
        {"a missing cell late in a whole column", {header + rows(0, 30) + "S,,1,True\n" + rows(30, 10)}, false},
        {"missing first, numbers later", {header + repeat("S,,,\n", 10) + rows(0, 30)}, false},
        {"text late in a number column", {header + rows(0, 30) + "S,abc,1,True\n" + rows(30, 10)}, false},
        {"numbers late in a text column", {header + "S,abc,1,True\n" + rows(0, 40)}, false},
        {"booleans late in a number column", {header + rows(0, 30) + "S,true,1,True\n" + rows(30, 10)}, false},
        {"quoted line break", {header + rows(0, 12) + "\"S\n\nT\",1,2,True\n" + rows(12, 30)}, false},
        {"quoted line break, second file", {plain, header + rows(0, 12) + "\"S\r\nT\",1,2,True\n" + rows(12, 30)}, false},
        {"text where the file before holds numbers, late in the file", {plain, header + rows(0, 30) + "S,abc,1,True\n"}, true},
        {"text after missing cells where the file before holds numbers",
         {plain, header + repeat("S,,1,True\n", 30) + repeat("S,abc,1,True\n", 5)}, true},
        {"numbers where the file before holds text, first seen late",
         {header + repeat("S,,1,True\n", 30) + "S,abc,1,True\n", plain}, true},
        {"ragged row late in the file", {plain, header + rows(0, 30) + "S,1,2\n" + rows(30, 10)}, true},
        {"invalid UTF-8 late in the file", {header + rows(0, 30) + "S\xC3,1,2,True\n" + rows(30, 10)}, true},
        {"a column only some files have", {plain, "name,n,extra\n" + repeat("S,1,x\nS,2,y\n", 10), plain}, false},
        {"'+' before a minus sign, a zero among them", {"n\n+-10017000000000000049401\n+-0\n+0\n"}, false},
    };
    for (const Case& c : cases) {
        Folder folder("chunks" + std::to_string(&c - cases.data()));
        std::vector<fs::path> files;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            files.push_back(folder.path / ("f" + std::to_string(i) + "_results_batch.csv"));
            std::ofstream(files.back(), std::ios::binary) << c.files[i];
        }
        const std::string serial = read_all(files, 1, 0);
        EXPECT_EQ(serial.rfind("error: ", 0) == 0, c.fails) << c.name << ": " << serial;
        for (std::size_t chunk : {16U, 37U, 64U, 200U})
            for (unsigned threads : {2U, 3U})
                EXPECT_EQ(read_all(files, threads, chunk), serial)
                    << c.name << ", chunks of " << chunk << " bytes, " << threads << " threads";
    }
}

namespace {

// Rows "S,v" of a name and a whole number, for each value.
std::string numbered(const std::vector<std::string>& values) {
    std::string out;
    for (const std::string& v : values) out += "S," + v + "\n";
    return out;
}

std::vector<std::string> small_numbers(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(std::to_string(i % 50 - 25));
    return out;
}

}  // namespace

// Whole numbers read in chunks and files are kept in the narrowest width as they come: a
// value that needs a wider width widens the cells before it, whether it comes late in a
// file, in a later file, or after a file read in one piece; and cells that turn real or
// missing in a later file leave the narrow cells behind.
TEST(CsvParallel, WholeNumbersKeepTheNarrowestWidthAcrossChunksAndFiles) {
    const std::string header = "name,n\n";
    const auto file = [&](std::vector<std::string> late) {
        std::vector<std::string> values = small_numbers(30);
        values.insert(values.end(), late.begin(), late.end());
        return header + numbered(values);
    };
    const std::string small = file({});
    struct WidthCase {
        std::string name;
        std::vector<std::string> files;
        std::string n_type;  // what column "n" becomes
    };
    const std::vector<WidthCase> cases = {
        {"one byte at its limits", {file({"-127", "127"}), small}, "whole number/1"},
        {"the one-byte marker needs two", {file({"-128"})}, "whole number/2"},
        {"two bytes at their limits, late", {small, file({"32767", "-32767"})}, "whole number/2"},
        {"the two-byte marker needs four", {small, small, file({"-32768"})}, "whole number/4"},
        {"four bytes at their limits", {file({"2147483647"}), file({"-2147483647"})}, "whole number/4"},
        {"the four-byte marker needs eight", {small, file({"-2147483648"})}, "whole number/8"},
        {"eight bytes at their limits", {file({"9223372036854775807", "-9223372036854775808"}), small}, "whole number/8"},
        {"wider after a file read in one piece",
         {small, header + "\"S\",300\n" + numbered(small_numbers(30)), file({"70000"})}, "whole number/4"},
        {"real in a later file", {file({"300"}), file({"2.5"})}, "real"},
        {"missing in a later file", {file({"300"}), file({""})}, "real"},
        {"first file without the column", {"name,m\nS,1\nS,2\n", file({"300"})}, "real"},
    };
    for (const WidthCase& c : cases) {
        Folder folder("widths" + std::to_string(&c - cases.data()));
        std::vector<fs::path> files;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            files.push_back(folder.path / ("f" + std::to_string(i) + "_results_batch.csv"));
            std::ofstream(files.back(), std::ios::binary) << c.files[i];
        }
        const std::string serial = read_all(files, 1, 0);
        EXPECT_NE(serial.find(";" + c.n_type + ";"), std::string::npos) << c.name << ": " << serial;
        for (std::size_t chunk : {16U, 64U})
            for (unsigned threads : {2U, 3U})
                EXPECT_EQ(read_all(files, threads, chunk), serial)
                    << c.name << ", chunks of " << chunk << " bytes, " << threads << " threads";
    }
}

// Found by fuzzing: one column of whole numbers of one, four and eight bytes between reals, with
// LF and CR line ends mixed, read in chunks of 17 bytes. Every chunk size from 4 bytes up gives
// what the whole file gives.
TEST(CsvParallel, WholeNumbersOfMixedWidthsBesideRealsInSmallChunks) {
    const std::string text =
        "'\n0\n00\r-51130000090.82\r-516000516100009\r-50\n00\r-511600516100009\r-00\n00\r-511600009\r"
        "-516000516100.820009\r-516100009\r-51615\r1615\r\r0";
    Folder folder("fuzz_widths");
    const std::vector<fs::path> files = {folder.path / "f_results_batch.csv"};
    std::ofstream(files[0], std::ios::binary) << text;
    const std::string serial = read_all(files, 1, 0);
    for (std::size_t chunk = 4; chunk <= text.size(); ++chunk)
        for (unsigned threads : {2U, 3U})
            EXPECT_EQ(read_all(files, threads, chunk), serial) << "chunks of " << chunk << " bytes, " << threads << " threads";
}
