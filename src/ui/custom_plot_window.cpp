/*
 * Builds a plot parameter form from a figure kind's parameter table, keeping each control's Tcl
 * variable by request key and the axis-limit entries in table order. on_go reads every field into
 * EnteredValues, draws the figure on a worker thread under a busy cursor with a Cancel in the
 * status line, and hands the drawn pages to the owner's viewer. on_close acts only while open_ is
 * set, so closing twice closes the form once.
 */
#include "ui/custom_plot_window.hpp"

#include <cctype>
#include <optional>
#include <stdexcept>

#include "analysis/plot_vocabulary.hpp"
#include "data/whole_number.hpp"
#include "base/cancel.hpp"
#include "ui/analysis_run.hpp"
#include "ui/background_work.hpp"

namespace vesiq::ui {

CustomPlotWindow::CustomPlotWindow(PlotWindows& owner, SharedPlotContext context, FigureKind kind,
                                   const std::string& prefix, std::function<void()> on_skip)
    : owner_(owner), context_(std::move(context)), form_(owner.tk(), prefix), kind_(figures::figure_kind(kind)) {
    using figures::ParamType;
    const analysis::PlotContext& c = *context_;
    form_.open(std::string(kind_.title), std::string(kind_.caption), [this] { on_close(); });
    // Controls are added in form-row order; metric and split lists come from the context's
    // channels and key list, and choices with empty text are left out.
    for (const figures::FormRow& row : kind_.form) {
        const std::size_t i = kind_.index(row.key);
        const figures::ParamInfo& p = kind_.params[i];
        const std::string label(p.label);
        const std::string& initial = kind_.default_texts[i];
        tk::Var* var = nullptr;
        switch (p.type) {
            case ParamType::metric:
                var = &form_.add_choice(label, analysis::plotting_parameters(c.channels, c.key_list), initial, true);
                break;
            case ParamType::split:
                var = &form_.add_choice(label, analysis::split_parameters(kind_.splits, c.channels, c.key_list),
                                        initial, true);
                break;
            case ParamType::choice: {
                std::vector<std::string> offered;
                for (const figures::ChoiceText& t : p.choices)
                    if (!t.text.empty()) offered.emplace_back(t.text);
                var = &form_.add_choice(label, offered, initial);
                break;
            }
            case ParamType::check: var = &form_.add_check(label, initial == "1"); break;
            case ParamType::whole:
            case ParamType::real: var = &form_.add_entry(label, initial); break;
            // A limits parameter gives two rows: the auto_scale part is its check box, kept as its
            // field, and the other part gives one entry per limit label, kept only in limits_.
            case ParamType::limits:
                if (row.part == figures::FormPart::auto_scale) {
                    var = &form_.add_check(label, initial == "1");
                } else {
                    for (std::size_t e = 0; e < p.limit_labels.size(); ++e)
                        limits_.push_back(
                            &form_.add_entry(std::string(p.limit_labels[e]), kind_.limit_default_texts.at(e)));
                }
                break;
        }
        if (var) fields_.emplace(std::string(p.key), var);
    }
    form_.add_logo_and_buttons(context_->logo, [this] { on_go(); }, std::move(on_skip));
}

tk::Var& CustomPlotWindow::field(std::string_view key) {
    const auto it = fields_.find(key);
    if (it == fields_.end()) throw std::logic_error("no field '" + std::string(key) + "'");
    return *it->second;
}

// at() throws std::out_of_range for an index past the limit entries.
tk::Var& CustomPlotWindow::limit_field(std::size_t index) { return *limits_.at(index); }

void CustomPlotWindow::on_go() {
    if (!is_open()) return;
    // Every field is read when Plot is pressed, as the user left it.
    figures::EnteredValues entered;
    // Every parameter of the table is read; field throws logic_error for a key the form did not
    // build, so each parameter must have a control. A limits parameter gives the Auto-Scale check
    // box as on and each limit entry's text in order.
    for (const figures::ParamInfo& p : kind_.params) {
        figures::Entered& e = entered[std::string(p.key)];
        tk::Var& var = field(p.key);
        switch (p.type) {
            case figures::ParamType::check: e.on = var.get_bool(); break;
            case figures::ParamType::limits:
                e.on = var.get_bool();
                for (tk::Var* limit : limits_) e.limits.push_back(limit->get());
                break;
            default: e.text = var.get();
        }
    }
    // "Custom Violin Plot": "Drawing the violin plot".
    std::string figure(kind_.viewer_title.substr(kind_.viewer_title.find(' ') + 1));
    for (char& ch : figure) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    StatusLine& status = form_.status();
    status.show_step("Drawing the " + figure + " (step 1 of 2)");
    std::optional<analysis::CustomPlotResult> result;
    std::string said;  // the last line the figure routine wrote on standard output
    {
        // HideCancel is destroyed before work, so the Cancel, whose callback refers to work, is
        // gone before work is; the busy cursor goes last, before the viewer opens.
        BusyCursor busy(owner_.tk(), status.path());
        BackgroundWork work(owner_.tk());
        status.show_cancel([&work] { work.cancel(); });
        struct HideCancel {
            StatusLine& status;
            ~HideCancel() { status.hide_cancel(); }
        } hide_cancel{status};
        // A line for the user on standard output is one for the window too.
        work.set_console_handler([&status, &said](const std::string& line) {
            said = line;
            status.show_problem(line);
            status.keep_shown();
        });
        // The window may be given a later run's context while this one draws.
        const SharedPlotContext context = context_;
        try {
            // The draw reads the copied context, so a new one set meanwhile does not change this
            // Plot.
            work.run([&] { result = analysis::draw_custom_figure(kind_.kind, entered, *context); });
        } catch (const figures::ParamError& e) {
            // Named as the window names it: its label.
            throw data::EntryError(e.message_for(e.label_name()));
        } catch (const base::Cancelled&) {
            status.show_step(cancelled_text);
            status.keep_shown();
            return;
        }
    }
    // The histogram turned the choices down and said why on standard output.
    if (!result) return;
    status.show_step("Opening the viewer (step 2 of 2)");
    show_figure(*result);
    // Drawn in part (a heatmap of some samples): what was said stays.
    if (!said.empty()) {
        status.show_problem(said);
        status.keep_shown();
    }
}

void CustomPlotWindow::show_figure(analysis::CustomPlotResult& result) {
    // One viewer for all the figures of the Plot (a scatter plot's, one a sample).
    std::vector<GenericPlotWindow::Page> pages;
    for (figures::SampleFigure& f : result.samples) pages.push_back({std::move(f.png), std::move(f.sample)});
    // With no sample pages, the result's single figure becomes one page with no sample name.
    if (pages.empty()) pages.push_back({result.png, {}});
    owner_.show(std::move(pages), std::string(kind_.viewer_title), viewer_zoom(result.scale));
}

void CustomPlotWindow::on_close() {
    // Only the first call closes the form; is_open turns false, so on_go does nothing afterwards.
    if (!open_) return;
    open_ = false;
    form_.close();
}

}  // namespace vesiq::ui
