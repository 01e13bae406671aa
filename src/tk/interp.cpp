#include "tk/interp.hpp"

#include <climits>
#include <cstdio>
#include <string>
#include <tcl.h>
#include <tk.h>

#include "base/diagnostics.hpp"
#include "tk/tcl_text.hpp"

namespace vesiq::tk {

void report_error(std::string_view message) { base::report(message); }

std::optional<std::string> failure_of(const std::function<void()>& fn) noexcept {
    try {
        try {
            fn();
            return std::nullopt;
        } catch (const std::exception& e) {
            return std::string(e.what());
        } catch (...) {
            return std::string("unknown error in a command handler");
        }
    } catch (...) {
        // Not even the message could be copied: a failure without words
        // (an empty string takes no memory).
        return std::optional<std::string>(std::in_place);
    }
}

bool run_reporting(const std::function<void()>& fn) noexcept {
    std::optional<std::string> failure = failure_of(fn);
    if (!failure) return true;
    try {
        report_error(*failure);
    } catch (...) {
        // Standard error is the last resort; nothing is left to tell.
    }
    return false;
}

namespace {

struct CommandData {
    Interp* owner;
    Handler fn;
};

std::string result_text(Tcl_Interp* interp) { return text_of(Tcl_GetObjResult(interp)); }

void delete_command_data(ClientData data) { delete static_cast<CommandData*>(data); }

bool is_substitution_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

}  // namespace

// The single entry from Tcl into C++: every created command lands here.
struct Dispatch {
    static int run(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
        auto* command = static_cast<CommandData*>(data);
        Interp& owner = *command->owner;
        struct Depth {
            int& depth;
            explicit Depth(int& d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        } depth(owner.depth_);

        std::string result;
        std::optional<std::string> failure = failure_of([&] {
            Args args;
            args.reserve(static_cast<std::size_t>(objc > 0 ? objc - 1 : 0));
            for (int i = 1; i < objc; ++i) args.push_back(text_of(objv[i]));
            result = command->fn(args);
            Tcl_SetObjResult(interp, Arg(result).obj());
        });
        if (!failure) return TCL_OK;
        const std::string& message = *failure;
        if (owner.depth_ == 1) {
            // Outermost: nothing above us to stop, so report and carry on.
            report_error(message);
            Tcl_ResetResult(interp);
            return TCL_OK;
        }
        // Called from a handler through call(): that call throws and the
        // outer handler stops at this step.
        try {
            Tcl_SetObjResult(interp, Arg(message).obj());
        } catch (...) {
            Tcl_SetResult(interp, const_cast<char*>("error in a command handler"), TCL_STATIC);
        }
        return TCL_ERROR;
    }
};

Interp::Interp() : alive_(std::make_shared<bool>(true)) {
    Tcl_FindExecutable(nullptr);
    thread_ = reinterpret_cast<void*>(Tcl_GetCurrentThread());
    interp_ = Tcl_CreateInterp();
    // Tk reads its options from argv; the program takes none.
    Tcl_SetVar2Ex(interp_, "argv0", nullptr, Tcl_NewStringObj("vesiq", -1), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp_, "argv", nullptr, Tcl_NewObj(), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp_, "argc", nullptr, Tcl_NewIntObj(0), TCL_GLOBAL_ONLY);
    if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
        std::string message = "cannot start Tk: " + result_text(interp_);
        Tcl_DeleteInterp(interp_);
        interp_ = nullptr;
        *alive_ = false;
        throw Error(message);
    }
    // Errors of event handlers that no C++ handler caught (a Tcl error in a
    // binding, a failed nested handler) go to standard error, never to
    // Tk's error dialog.
    std::string handler = command([](const Args& args) {
        report_error(args.empty() ? std::string_view("unknown error") : std::string_view(args[0]));
    });
    call("interp", "bgerror", "", handler);
}

Interp::~Interp() {
    *alive_ = false;
    if (!interp_) return;
    if (Tk_MainWindow(interp_) != nullptr) {
        Tcl_Obj* words[] = {Tcl_NewStringObj("destroy", -1), Tcl_NewStringObj(".", -1)};
        for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
        Tcl_EvalObjv(interp_, 2, words, TCL_EVAL_GLOBAL);
        for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
    }
    Tcl_DeleteInterp(interp_);
}

std::string Interp::call(std::span<const Arg> words) {
    if (words.empty()) throw Error("empty Tcl command");
    if (words.size() > static_cast<std::size_t>(INT_MAX)) throw Error("too many words for one Tcl command");
    std::vector<Tcl_Obj*> objv;
    objv.reserve(words.size());
    for (const Arg& w : words) objv.push_back(w.obj());
    int code = Tcl_EvalObjv(interp_, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
    std::string result = result_text(interp_);
    Tcl_ResetResult(interp_);
    if (code != TCL_OK) throw Error(result);
    return result;
}

std::vector<std::string> Interp::split_list(std::string_view text) const {
    Arg list(text);
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(interp_, list.obj(), &count, &items) != TCL_OK) {
        std::string message = result_text(interp_);
        Tcl_ResetResult(interp_);
        throw Error(message);
    }
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(text_of(items[i]));
    return out;
}

std::string Interp::unique_name(std::string_view prefix) {
    return "::" + std::string(prefix) + std::to_string(++next_id_);
}

std::string Interp::add_command(std::string_view name, Handler fn) {
    std::string full = name.empty() ? unique_name("vesiq_cmd") : std::string(name);
    auto* data = new CommandData{this, std::move(fn)};
    Tcl_CreateObjCommand(interp_, full.c_str(), &Dispatch::run, data, &delete_command_data);
    return full;
}

void Interp::delete_command(std::string_view name) {
    std::string full(name);
    Tcl_DeleteCommand(interp_, full.c_str());
}

std::string Interp::bind_handler(std::string_view tag, std::string_view event,
                                 std::initializer_list<std::string_view> fields, Handler fn) {
    for (std::string_view field : fields) {
        // Only Tk's own substitutions: "%" and one letter or sign.
        bool ok = field.size() == 2 && field[0] == '%' &&
                  is_substitution_letter(field[1]);
        if (!ok)
            throw Error("a bound event passes Tk substitutions like %W, not '" + std::string(field) + "'");
    }
    std::string cmd = add_command({}, std::move(fn));
    std::string script = cmd;
    for (std::string_view field : fields) (script += ' ') += field;
    try {
        call("bind", tag, event, script);
    } catch (...) {
        delete_command(cmd);
        throw;
    }
    return cmd;
}

void Interp::run() {
    while (!quit_requested_ && Tk_GetNumMainWindows() > 0) Tcl_DoOneEvent(TCL_ALL_EVENTS);
    quit_requested_ = false;
}

void Interp::update() { call("update"); }

bool Interp::has_main_window() { return Tk_GetNumMainWindows() > 0; }

void Interp::handle_events_until(const std::function<bool()>& done) {
    // The handlers reached from here are outermost again: a failure of one
    // of them is reported by its own dispatcher, not passed to the handler
    // that waits.
    const int depth = depth_;
    depth_ = 0;
    struct Restore {
        int& d;
        int v;
        ~Restore() { d = v; }
    } restore{depth_, depth};
    while (!done() && Tk_GetNumMainWindows() > 0) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

namespace {

// An event that only ends the wait of Tcl_DoOneEvent; the waiting loop then
// looks at what the other thread left for it.
int wake_event(Tcl_Event*, int) { return 1; }

}  // namespace

void Interp::wake() const {
    auto* event = reinterpret_cast<Tcl_Event*>(Tcl_Alloc(sizeof(Tcl_Event)));
    event->proc = &wake_event;
    event->nextPtr = nullptr;
    const auto thread = reinterpret_cast<Tcl_ThreadId>(thread_);
    Tcl_ThreadQueueEvent(thread, event, TCL_QUEUE_TAIL);
    Tcl_ThreadAlert(thread);
}

double Interp::scale_to_96dpi() {
    std::string scaling = call("tk", "scaling");
    double points_to_pixels = 0;
    if (Tcl_GetDouble(interp_, scaling.c_str(), &points_to_pixels) != TCL_OK) {
        Tcl_ResetResult(interp_);
        throw Error("tk scaling gave '" + scaling + "', not a number");
    }
    return points_to_pixels * 72.0 / 96.0;
}

}  // namespace vesiq::tk
