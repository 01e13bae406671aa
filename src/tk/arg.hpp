#pragma once
// One word of a Tcl command, held as a reference-counted Tcl_Obj.
//
// Every word of a command built by Interp::call is an Arg, so outside text
// (file names, typed text) reaches Tcl as one argument and is never parsed
// as script.

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct Tcl_Obj;

namespace vesiq::tk {

class Arg {
public:
    Arg(const char* text);
    Arg(std::string_view text);
    Arg(const std::string& text);
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Arg(T number) : Arg(static_cast<long long>(number), integer_tag{}) {}
    Arg(double number);
    // Neither a flag nor a single character is silently turned into a number.
    Arg(bool) = delete;
    Arg(char) = delete;

    Arg(const Arg& other);
    Arg& operator=(const Arg& other);
    ~Arg();

    Tcl_Obj* obj() const { return obj_; }

    // Wraps an object and takes one reference to it.
    static Arg adopt(Tcl_Obj* obj);

private:
    struct integer_tag {};
    Arg(long long number, integer_tag);
    explicit Arg(Tcl_Obj* obj);
    Tcl_Obj* obj_;
};

// A Tcl list as one word, e.g. the values of a combobox:
//   tk.call(".cb", "configure", "-values", tk::list({"Black", "White"}));
Arg list(std::initializer_list<Arg> items);
Arg list(const std::vector<std::string>& items);

}  // namespace vesiq::tk
