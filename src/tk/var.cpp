/*
 * Keeps one uniquely named Tcl global variable for as long as the C++ object lives: the
 * constructor names and fills it, get and set go through the interpreter and turn its errors into
 * Error, and release unsets it. A moved-from object has a null interpreter pointer, so its get and
 * set throw and its release does nothing.
 */
#include "tk/var.hpp"

#include <tcl.h>

#include "tk/arg.hpp"
#include "tk/interp.hpp"
#include "tk/tcl_text.hpp"

namespace vesiq::tk {

namespace {

// Clears the result after copying it, so the next call on the interpreter starts from an empty
// result.
std::string read_error(Tcl_Interp* interp) {
    std::string message = Tcl_GetStringResult(interp);
    Tcl_ResetResult(interp);
    return message;
}

}  // namespace

Var::Var(Interp& tk, std::string_view initial)
    : tk_(&tk), alive_(tk.alive()), name_(tk.unique_name("vesiq_var")) {
    set(initial);
}

Var::~Var() { release(); }

Var::Var(Var&& other) noexcept
    : tk_(other.tk_), alive_(std::move(other.alive_)), name_(std::move(other.name_)) {
    other.tk_ = nullptr;
}

Var& Var::operator=(Var&& other) noexcept {
    if (this != &other) {
        release();
        tk_ = other.tk_;
        alive_ = std::move(other.alive_);
        name_ = std::move(other.name_);
        other.tk_ = nullptr;
    }
    return *this;
}

void Var::release() noexcept {
    // The shared alive flag keeps a Var that outlives its interpreter from touching it; nulling
    // tk_ makes any later release do nothing.
    if (tk_ && alive_ && *alive_) Tcl_UnsetVar(tk_->raw(), name_.c_str(), TCL_GLOBAL_ONLY);
    tk_ = nullptr;
}

std::string Var::get() const {
    if (!tk_) throw Error("variable used after it was moved from");
    Tcl_Obj* value = Tcl_GetVar2Ex(tk_->raw(), name_.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
    if (!value) throw Error(read_error(tk_->raw()));
    return text_of(value);
}

void Var::set(std::string_view text) {
    if (!tk_) throw Error("variable used after it was moved from");
    Arg value(text);
    if (!Tcl_SetVar2Ex(tk_->raw(), name_.c_str(), nullptr, value.obj(), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG))
        throw Error(read_error(tk_->raw()));
}

bool Var::get_bool() const {
    // The text is read first and then judged by Tcl, so "yes" gives true while "maybe" throws with
    // Tcl's message.
    Arg value(get());
    int flag = 0;
    if (Tcl_GetBooleanFromObj(tk_->raw(), value.obj(), &flag) != TCL_OK) throw Error(read_error(tk_->raw()));
    return flag != 0;
}

void Var::set_bool(bool value) { set(value ? "1" : "0"); }

}  // namespace vesiq::tk
