#pragma once
// A real Tk (under Xvfb) with the dark theme, a results folder made for the
// test, real results loading, and an Experiment Details window on it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/load_results.hpp"
#include "data/temp_folder.hpp"
#include "table/csv_writer.hpp"
#include "tk/interp.hpp"
#include "tk/photo.hpp"
#include "tk/theme.hpp"
#include "tk/var.hpp"
#include "ui/sample_name_window.hpp"

namespace vesiq::ui::testing {

namespace fs = std::filesystem;

// A cluster result file with two fields of view per lane and two clusters
// per field of view: dataset names lane + "FOV1", lane + "FOV2".
inline std::string results_csv(const std::vector<std::string>& lanes) {
    std::string csv = "dataset,dataset id,Area (nm^2)\n";
    int id = 0;
    for (const std::string& lane : lanes)
        for (int fov = 1; fov <= 2; ++fov) {
            ++id;
            for (int cluster = 0; cluster < 2; ++cluster)
                csv += table::csv_field(lane + "FOV" + std::to_string(fov)) + "," + std::to_string(id) + "," +
                       std::to_string(1000 + 10 * id + cluster) + "\n";
        }
    return csv;
}

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The interpreter is the suite's (starting Tk takes longer than a case);
// every case makes its own path field, logo and windows, and leaves no
// window behind.
class DetailsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_tk_ = new tk::Interp;
        tk::apply_dark_theme(*shared_tk_);
    }
    static void TearDownTestSuite() {
        delete shared_tk_;
        shared_tk_ = nullptr;
    }
    void SetUp() override {
        path_ = std::make_unique<tk::Var>(*tk_, folder_.text());
        tk::Image picture{127, 127, std::vector<std::uint8_t>(127 * 127 * 4, 200)};
        logo_ = std::make_unique<tk::Photo>(*tk_, picture);
    }
    void TearDown() override {
        windows_.clear();
        logo_.reset();
        path_.reset();
        for (const std::string& w : tk_->split_list(tk_->call("winfo", "children", "."))) tk_->call("destroy", w);
        tk_->update();
    }

    void write_results(const std::vector<std::string>& lanes, const std::string& file = "a_results_batch.csv") {
        folder_.write(file, results_csv(lanes));
    }

    data::LoadedResults load(const std::string& color_mode = "Black") {
        return data::load_results({.folder = folder_.text(), .channel0 = "CD81", .channel1 = "CD63",
                                   .channel2 = "", .color_mode = data::parse_color_mode(color_mode), .svg = true});
    }

    // Loads the folder and opens a window on it, recording what Go hands on.
    SampleNameWindow& open(const std::string& color_mode = "Black") {
        windows_.push_back(std::make_unique<SampleNameWindow>(*tk_, load(color_mode), *logo_));
        SampleNameWindow& w = *windows_.back();
        w.set_sample_order_handler([this](OrderParams p) {
            to_order_.push_back(std::move(p));
        });
        w.set_run_handler([this](OrderParams p) { to_run_.push_back(std::move(p)); });
        tk_->update();
        return w;
    }

    // Types into an entry as a user would.
    void type(const std::string& entry, const std::string& text) {
        tk_->call(entry, "delete", 0, "end");
        tk_->call(entry, "insert", 0, text);
    }

    struct GoResult {
        std::string out, err;
    };
    // Presses Go as the user does: through the button and the dispatcher.
    GoResult press_go(SampleNameWindow& w) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        tk_->call(w.go_button(), "invoke");
        GoResult r;
        r.out = ::testing::internal::GetCapturedStdout();
        r.err = ::testing::internal::GetCapturedStderr();
        return r;
    }

    fs::path sample_file() const { return folder_.path() / "sample_name.csv"; }
    std::string cget(const std::string& widget, const char* option) { return tk_->call(widget, "cget", option); }
    int winfo(const char* what, const std::string& widget) { return std::stoi(tk_->call("winfo", what, widget)); }

    vesiq::testing::TempFolder folder_;
    static inline tk::Interp* shared_tk_ = nullptr;
    tk::Interp* const tk_ = shared_tk_;
    std::unique_ptr<tk::Var> path_;
    std::unique_ptr<tk::Photo> logo_;
    std::vector<std::unique_ptr<SampleNameWindow>> windows_;
    std::vector<OrderParams> to_order_, to_run_;
};

}  // namespace vesiq::ui::testing
