#pragma once
// The Tcl commands one window made (its buttons' -command, its bindings, its
// protocols), deleted together when the window goes, so that no command is
// left pointing at an object that no longer exists.
//
//   tk::Commands commands(tk);
//   tk.call("ttk::button", ".b", "-command", commands.keep(tk.command([&] { on_go(); })));
//   commands.keep(tk.bind(top, "<KeyPress-a>", [&] { zoom_in(); }));
//   commands.clear();   // or at the end of `commands`

#include <string>
#include <vector>

#include "tk/interp.hpp"

namespace vesiq::tk {

class Commands {
public:
    explicit Commands(Interp& tk) : tk_(tk) {}
    ~Commands() { clear(); }
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;

    // Takes over a command made by Interp::command, bind or protocol; returns its name.
    const std::string& keep(std::string name) {
        names_.push_back(std::move(name));
        return names_.back();
    }
    // Deletes every command kept so far.
    void clear() noexcept {
        for (const std::string& name : names_) {
            try {
                tk_.delete_command(name);
            } catch (...) {
                // The interpreter is going away and takes its commands with it.
            }
        }
        names_.clear();
    }

private:
    Interp& tk_;
    std::vector<std::string> names_;
};

}  // namespace vesiq::tk
