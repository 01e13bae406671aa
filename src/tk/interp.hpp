#pragma once
// The Tcl interpreter with Tk and ttk, and the calls the program makes on it.
//
//   tk::Interp tk;                                    // Tcl + Tk, needs a display
//   tk.call("ttk::label", ".l", "-text", user_text);  // one Tcl_Obj per word
//   auto cmd = tk.command([&] { on_go(); });          // Tcl command -> C++
//   tk.call("ttk::button", ".go", "-text", "Go", "-command", cmd);
//   tk.run();                                         // until quit() or "." is gone
//
// Every command made by command(), bind() and protocol() runs through one
// dispatcher. It catches any exception the handler throws; at the outermost
// level it writes "vesiq: <message>" to standard error and returns normally,
// so the event loop goes on and every window stays usable. When a handler is
// reached from another handler through call(), the exception travels on as a
// tk::Error to the outer handler, whose dispatcher reports it once.

#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tk/arg.hpp"
#include "tk/error.hpp"

struct Tcl_Interp;

namespace vesiq::tk {

// The words a Tcl command was called with, after its name.
using Args = std::vector<std::string>;
// What every created command runs: the words in, the Tcl result out.
using Handler = std::function<std::string(const Args&)>;

class Interp {
public:
    // Starts Tcl and Tk (ttk included). Throws Error when Tk cannot start,
    // for example without a display.
    Interp();
    ~Interp();
    Interp(const Interp&) = delete;
    Interp& operator=(const Interp&) = delete;

    // Runs one Tcl command whose words are the given arguments, each passed
    // as it is, and returns its result. Throws Error with Tcl's message.
    template <class... A>
        requires(sizeof...(A) > 0 && (std::constructible_from<Arg, const A&> && ...))
    std::string call(const A&... words) {
        const Arg argv[] = {Arg(words)...};
        return call(std::span<const Arg>(argv));
    }
    std::string call(std::span<const Arg> words);
    std::string call(const std::vector<Arg>& words) { return call(std::span<const Arg>(words)); }

    // Splits a Tcl list (e.g. the result of "winfo children") into its items.
    std::vector<std::string> split_list(std::string_view list) const;

    // Creates a Tcl command that runs fn and returns its generated name, to
    // be used as -command or in bind(). fn may take no arguments or
    // `const Args&`, and may return void or something convertible to
    // std::string (the Tcl result).
    template <class F>
    std::string command(F&& fn) {
        return add_command({}, to_handler(std::forward<F>(fn)));
    }
    // The same under a chosen name (replacing a command of that name).
    template <class F>
    void command(std::string_view name, F&& fn) {
        add_command(name, to_handler(std::forward<F>(fn)));
    }
    // Removes a command made by command(); unknown names are ignored.
    void delete_command(std::string_view name);

    // Binds an event of a window or bind tag to fn. `fields` are Tk's %
    // substitutions ("%D", "%W", "%x", ...) passed to fn as its Args, in
    // order. The bound script is only the generated command name and these
    // fields. Returns the command name.
    template <class F>
    std::string bind(std::string_view tag, std::string_view event, F&& fn) {
        return bind(tag, event, {}, std::forward<F>(fn));
    }
    template <class F>
    std::string bind(std::string_view tag, std::string_view event,
                     std::initializer_list<std::string_view> fields, F&& fn) {
        return bind_handler(tag, event, fields, to_handler(std::forward<F>(fn)));
    }

    // Runs fn for a window manager protocol of a toplevel, e.g.
    // protocol(".", "WM_DELETE_WINDOW", [&] { on_cancel(); }).
    template <class F>
    std::string protocol(std::string_view toplevel, std::string_view name, F&& fn) {
        std::string cmd = command(std::forward<F>(fn));
        call("wm", "protocol", toplevel, name, cmd);
        return cmd;
    }

    // Handles events until quit() is called or no main window remains.
    // A quit() made before run() makes it return at once; each run()
    // consumes the request.
    void run();
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }
    // Handles every pending event and idle task, then returns (Tcl "update").
    void update();
    // Handles events, waiting for each, until `done` returns true (asked
    // after every event) or no main window remains. Handlers run from here
    // as from the event loop: each reports its own failure. Used by a handler
    // that waits for work on another thread, which calls wake() when there
    // is something to see.
    void handle_events_until(const std::function<bool()>& done);
    // Makes the thread that waits in handle_events_until (or run) ask its
    // `done` again. The one call of this class that any thread may make.
    void wake() const;
    // True while a main window exists.
    static bool has_main_window();

    // The display's resolution relative to 96 dots per inch ("tk scaling"
    // is pixels per point; 96 dpi is 4/3 pixels per point).
    double scale_to_96dpi();

    Tcl_Interp* raw() const { return interp_; }

    // A fresh global name such as "::vesiq_var7", for variables and images.
    std::string unique_name(std::string_view prefix);
    // False once the interpreter is gone; held by Var and Photo so that they
    // do nothing when they outlive it.
    std::shared_ptr<const bool> alive() const { return alive_; }

private:
    template <class F>
    static Handler to_handler(F&& fn) {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_invocable_v<Fn&, const Args&>) {
            using R = std::invoke_result_t<Fn&, const Args&>;
            if constexpr (std::is_void_v<R>)
                return [f = Fn(std::forward<F>(fn))](const Args& a) mutable { f(a); return std::string(); };
            else
                return [f = Fn(std::forward<F>(fn))](const Args& a) mutable { return std::string(f(a)); };
        } else {
            static_assert(std::is_invocable_v<Fn&>, "a handler takes no arguments or const tk::Args&");
            using R = std::invoke_result_t<Fn&>;
            if constexpr (std::is_void_v<R>)
                return [f = Fn(std::forward<F>(fn))](const Args&) mutable { f(); return std::string(); };
            else
                return [f = Fn(std::forward<F>(fn))](const Args&) mutable { return std::string(f()); };
        }
    }

    std::string add_command(std::string_view name, Handler fn);
    std::string bind_handler(std::string_view tag, std::string_view event,
                             std::initializer_list<std::string_view> fields, Handler fn);

    friend struct Dispatch;
    Tcl_Interp* interp_ = nullptr;
    unsigned long next_id_ = 0;
    int depth_ = 0;
    bool quit_requested_ = false;
    void* thread_ = nullptr;  // the Tcl thread id of the interpreter's thread

    std::shared_ptr<bool> alive_;
};

}  // namespace vesiq::tk
