/*
 * Keeps each kind of plot parameter window, and the viewers, in their own vectors of unique_ptr in
 * opening order. Each open_* call first destroys every closed window and viewer, then builds the
 * new window with this owner and the shared context. The reference it returns stays valid until a
 * later open or show erases that window after it has closed. The listing methods filter on
 * is_open, so closed entries still held are never returned.
 */
#include "ui/plot_windows.hpp"

#include "ui/hist_window.hpp"
#include "ui/scatter_window.hpp"
#include "ui/violin_window.hpp"

namespace vesiq::ui {

namespace {

// Pointers to the owned windows, skipping those already closed, in the order they were opened.
template <class W>
std::vector<W*> still_open(const std::vector<std::unique_ptr<W>>& windows) {
    std::vector<W*> out;
    for (const auto& w : windows)
        if (w->is_open()) out.push_back(w.get());
    return out;
}

template <class W>
void erase_closed(std::vector<std::unique_ptr<W>>& windows) {
    // Destroys each closed window; the open ones keep their addresses, since only the unique_ptrs
    // move.
    std::erase_if(windows, [](const auto& w) { return !w->is_open(); });
}

}  // namespace

PlotWindows::PlotWindows(tk::Interp& tk) : tk_(tk) {}
PlotWindows::~PlotWindows() = default;

// Runs in the handler of another window (or of the analysis run), so every
// closed window's own handler has long returned.
void PlotWindows::let_go_of_closed() {
    erase_closed(scatter_);
    erase_closed(violin_);
    erase_closed(hist_);
    erase_closed(viewers_);
}

ScatterWindow& PlotWindows::open_scatter(SharedPlotContext context) {
    let_go_of_closed();
    return *scatter_.emplace_back(std::make_unique<ScatterWindow>(*this, std::move(context)));
}

ViolinWindow& PlotWindows::open_violin(SharedPlotContext context) {
    let_go_of_closed();
    return *violin_.emplace_back(std::make_unique<ViolinWindow>(*this, std::move(context)));
}

HistWindow& PlotWindows::open_histogram(SharedPlotContext context) {
    let_go_of_closed();
    return *hist_.emplace_back(std::make_unique<HistWindow>(*this, std::move(context)));
}

GenericPlotWindow& PlotWindows::show(const std::string& path, const std::string& title, double zoom) {
    // Only closed viewers are dropped here; closed parameter windows wait for the next open_*
    // call.
    erase_closed(viewers_);
    return *viewers_.emplace_back(std::make_unique<GenericPlotWindow>(tk_, path, title, zoom));
}

GenericPlotWindow& PlotWindows::show(std::vector<GenericPlotWindow::Page> pages, const std::string& title,
                                     double zoom) {
    erase_closed(viewers_);
    return *viewers_.emplace_back(std::make_unique<GenericPlotWindow>(tk_, std::move(pages), title, zoom));
}

std::vector<ScatterWindow*> PlotWindows::scatter_windows() const { return still_open(scatter_); }
std::vector<ViolinWindow*> PlotWindows::violin_windows() const { return still_open(violin_); }
std::vector<HistWindow*> PlotWindows::histogram_windows() const { return still_open(hist_); }

std::vector<const GenericPlotWindow*> PlotWindows::viewers() const {
    std::vector<const GenericPlotWindow*> out;
    for (const auto& v : viewers_)
        if (v->is_open()) out.push_back(v.get());
    return out;
}

}  // namespace vesiq::ui
