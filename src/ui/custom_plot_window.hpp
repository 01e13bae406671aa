#pragma once
// What the three plot parameter windows (scatter, violin, histogram) share:
// their owner, the plot context they draw from, the form with its caption,
// logo and buttons, and the way "Plot" draws. Each window adds its own rows
// and reads them into its figure's request.
//
//   class ViolinWindow : public CustomPlotWindow {
//       ViolinWindow(PlotWindows& owner, SharedPlotContext context)
//           : CustomPlotWindow(owner, std::move(context), ".violin") {
//           build(title, caption, [this] { parameter_ = &add_parameter_choice("Plotting Parameter:"); ... },
//                 [this] { on_go(); }, [this] { on_skip(); });
//       }
//   };
//
// The form is torn down when the window goes, and also when a constructor
// fails half way through building it.

#include <functional>
#include <string>
#include <utility>

#include "analysis/plot_context.hpp"
#include "figures/custom_run.hpp"
#include "tk/var.hpp"
#include "ui/analysis_run.hpp"
#include "ui/plot_form.hpp"
#include "ui/plot_vocabulary.hpp"
#include "ui/plot_windows.hpp"

namespace vesiq::ui {

class CustomPlotWindow {
public:
    CustomPlotWindow(const CustomPlotWindow&) = delete;
    CustomPlotWindow& operator=(const CustomPlotWindow&) = delete;

    void on_close();
    bool is_open() const { return open_; }
    const PlotForm& form() const { return form_; }

protected:
    CustomPlotWindow(PlotWindows& owner, SharedPlotContext context, const std::string& prefix)
        : owner_(owner), context_(std::move(context)), form_(owner.tk(), prefix) {}
    ~CustomPlotWindow() { form_.tear_down(); }

    // Opens the toplevel with its caption, lets `rows` add the window's own
    // rows, then adds the logo and the buttons ("Skip" only with `on_skip`).
    void build(const std::string& title, const std::string& caption, const std::function<void()>& rows,
               std::function<void()> on_plot, std::function<void()> on_skip = {});

    // A row choosing one plotting parameter (a metric column), none chosen yet.
    tk::Var& add_parameter_choice(const std::string& label);
    // The "Split Parameter:" row with the splits this kind of figure offers.
    tk::Var& add_split_choice(SplitListKind kind);

    // What every request takes from the run.
    figures::CustomRun run() const { return context_->custom_run(); }

    // Shows `step` in the status line and calls `draw` under the busy cursor;
    // returns what `draw` returns.
    template <class Draw>
    auto drawing(const std::string& step, Draw&& draw) {
        form_.status().show_step(step);
        BusyCursor busy(owner_.tk());
        return std::forward<Draw>(draw)();
    }

    PlotWindows& owner_;
    SharedPlotContext context_;
    PlotForm form_;

private:
    bool open_ = true;
};

}  // namespace vesiq::ui
