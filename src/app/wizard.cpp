#include "app/wizard.hpp"

#include <algorithm>

#include "data/load_results.hpp"

namespace vesiq::app {

Wizard::Wizard(tk::Interp& tk, FilePathEntry& start) : tk_(tk), start_(start), runs_(tk) {
    start_.set_go_handler([this](const StartInputs& inputs) { on_start_go(inputs); });
}

void Wizard::on_start_go(const StartInputs& in) {
    // Windows the user has closed are let go of here, outside their own
    // handlers.
    std::erase_if(windows_, [](const auto& w) { return !w->is_open(); });

    start_.status().show_step("Loading the results in '" + in.folder + "'");
    const data::LoadRequest request{.folder = in.folder,
                                    .channel0 = in.channels[0],
                                    .channel1 = in.channels[1],
                                    .channel2 = in.channels[2],
                                    .color_mode = data::parse_color_mode(in.color_mode),
                                    .svg = in.svg};
    data::LoadedResults loaded = data::load_results(request);
    windows_.push_back(
        std::make_unique<ui::SampleNameWindow>(tk_, std::move(loaded), start_.logo()));
    // Go opens a Sample Order window with the order context, or starts the
    // analysis run without a sample order.
    ui::SampleNameWindow* window = windows_.back().get();
    // The window hands its table over to the run rather than keeping a
    // second copy beside the run's; a later Go loads the folder again as
    // this Go did.
    window->set_table_source([request, window] {
        window->status().show_step("Loading the results in '" + request.folder + "'");
        return data::load_results(request).clusters;
    });
    window->set_sample_order_handler([this](ui::OrderParams p) { open_sample_order(std::move(p)); });
    // The run shows its steps on the status line of the window whose Go
    // started it.
    window->set_run_handler([this, window](ui::OrderParams p) { runs_.run(std::move(p), &window->status()); });
}

void Wizard::open_sample_order(ui::OrderParams params) {
    // Closed Sample Order windows are let go of here, in an Experiment
    // Details window's handler, never in their own.
    std::erase_if(order_windows_, [](const auto& w) { return !w->is_open(); });
    order_windows_.push_back(std::make_unique<ui::SampleOrderWindow>(tk_, std::move(params)));
    ui::SampleOrderWindow* window = order_windows_.back().get();
    window->set_run_handler([this, window](analysis::RunInputs in) { runs_.run(std::move(in), &window->status()); });
}

std::vector<ui::SampleNameWindow*> Wizard::open_windows() {
    std::vector<ui::SampleNameWindow*> out;
    for (const auto& w : windows_)
        if (w->is_open()) out.push_back(w.get());
    return out;
}

}  // namespace vesiq::app
