/*
 * Wraps Tcl objects in Arg values that each hold one Tcl reference. Every constructor leads to the
 * Tcl_Obj* one, which increments the count, and the destructor decrements it, so a new object is
 * freed when its last Arg goes. list() builds a new Tcl list and hands it to such a holder.
 */
#include "tk/arg.hpp"

#include <climits>
#include <tcl.h>

#include "tk/error.hpp"
#include "tk/tcl_text.hpp"

namespace vesiq::tk {

namespace {

Tcl_Obj* new_string(std::string_view text) { return new_tcl_string(text); }

}  // namespace

Arg::Arg(Tcl_Obj* obj) : obj_(obj) { Tcl_IncrRefCount(obj_); }
// A null pointer becomes an empty string.
Arg::Arg(const char* text) : Arg(new_string(text ? std::string_view(text) : std::string_view())) {}
Arg::Arg(std::string_view text) : Arg(new_string(text)) {}
Arg::Arg(const std::string& text) : Arg(new_string(text)) {}
Arg::Arg(long long number, integer_tag) : Arg(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(number))) {}
Arg::Arg(double number) : Arg(Tcl_NewDoubleObj(number)) {}

Arg::Arg(const Arg& other) : obj_(other.obj_) { Tcl_IncrRefCount(obj_); }

Arg& Arg::operator=(const Arg& other) {
    // Incrementing before decrementing means self-assignment cannot free the object it is about to
    // keep.
    Tcl_IncrRefCount(other.obj_);
    Tcl_DecrRefCount(obj_);
    obj_ = other.obj_;
    return *this;
}

Arg::~Arg() { Tcl_DecrRefCount(obj_); }

Arg Arg::adopt(Tcl_Obj* obj) { return Arg(obj); }

Arg list(std::initializer_list<Arg> items) {
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const Arg& item : items) Tcl_ListObjAppendElement(nullptr, list, item.obj());
    return Arg::adopt(list);
}

Arg list(const std::vector<std::string>& items) {
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Arg held = Arg::adopt(list);  // frees the list if a text is too long
    for (const std::string& item : items) Tcl_ListObjAppendElement(nullptr, list, new_string(item));
    return held;
}

}  // namespace vesiq::tk
