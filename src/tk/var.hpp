#pragma once
// A Tcl global variable owned by C++: the value behind an entry's
// -textvariable, a check box's -variable or a combobox's -textvariable.
//
//   tk::Var path(tk, "/data/run1");
//   tk.call("ttk::entry", ".e", "-textvariable", path.name());
//   std::string now = path.get();   // what the user typed

#include <memory>
#include <string>
#include <string_view>

#include "tk/error.hpp"

namespace vesiq::tk {

class Interp;

class Var {
public:
    // Creates a new global variable with a unique name holding `initial`.
    explicit Var(Interp& tk, std::string_view initial = {});
    // Unsets the variable (a widget linked to it keeps its own copy).
    ~Var();
    Var(Var&& other) noexcept;
    Var& operator=(Var&& other) noexcept;
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;

    // The fully qualified name, e.g. "::vesiq_var3".
    const std::string& name() const { return name_; }

    std::string get() const;
    void set(std::string_view text);

    // The value as a Tcl boolean ("1", "0", "true", "no", ...); throws
    // Error for any other text.
    bool get_bool() const;
    void set_bool(bool value);

private:
    void release() noexcept;
    Interp* tk_ = nullptr;
    std::shared_ptr<const bool> alive_;
    std::string name_;
};

}  // namespace vesiq::tk
