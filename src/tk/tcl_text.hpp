#pragma once
// Text between C++ (standard UTF-8) and Tcl 8.6, whose strings hold a
// character beyond U+FFFF (an emoji, a rare CJK character) as two surrogate
// halves and a NUL as two bytes. Tcl's own UTF-8 encoding converts both
// ways; text without such characters passes unchanged, without a copy.
//
//   Tcl_Obj* o = tk::new_tcl_string("😀");   // as Tcl holds it
//   std::string s = tk::text_of(o);          // "😀" again

#include <string>
#include <string_view>

#include <tcl.h>

namespace vesiq::tk {

// A new Tcl string (reference count 0). Throws Error for a text longer than Tcl takes.
Tcl_Obj* new_tcl_string(std::string_view utf8);

// The text of a Tcl value as standard UTF-8.
std::string text_of(Tcl_Obj* value);

}  // namespace vesiq::tk
