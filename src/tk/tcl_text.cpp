/*
 * Converts text between standard UTF-8 and Tcl's own form in both directions. Each direction first
 * scans the bytes for anything Tcl holds differently, and only when it finds some does it run them
 * through Tcl's "utf-8" encoding into a Tcl_DString, which is freed after the copy.
 */
#include "tk/tcl_text.hpp"

#include <climits>

#include "tk/error.hpp"

namespace vesiq::tk {

namespace {

Tcl_Encoding utf8_encoding() {
    // Looked up once, on first use, and kept for the life of the process.
    static const Tcl_Encoding encoding = Tcl_GetEncoding(nullptr, "utf-8");
    return encoding;
}

// Whether Tcl holds the text differently: a 4-byte character or a NUL.
bool needs_conversion_in(std::string_view utf8) {
    // A lead byte of 0xF0 or above starts a 4-byte character.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0xF0 || c == '\0') return true;
    return false;
}

// Whether Tcl's bytes hold a surrogate half (ED A0..BF) or its form of NUL (C0 80).
bool needs_conversion_out(const char* text, int length) {
    // Stops one byte before the end, since each marker is a pair of bytes and a lone last byte
    // cannot start one.
    for (int i = 0; i + 1 < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]), d = static_cast<unsigned char>(text[i + 1]);
        if ((c == 0xED && d >= 0xA0) || (c == 0xC0 && d == 0x80)) return true;
    }
    return false;
}

}  // namespace

Tcl_Obj* new_tcl_string(std::string_view utf8) {
    // Tcl takes lengths as int.
    if (utf8.size() > static_cast<std::size_t>(INT_MAX))
        throw Error("a text of " + std::to_string(utf8.size()) + " bytes is too long for Tcl");
    if (!needs_conversion_in(utf8)) return Tcl_NewStringObj(utf8.data(), static_cast<int>(utf8.size()));
    Tcl_DString converted;
    Tcl_ExternalToUtfDString(utf8_encoding(), utf8.data(), static_cast<int>(utf8.size()), &converted);
    Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
    Tcl_DStringFree(&converted);
    return obj;
}

std::string text_of(Tcl_Obj* value) {
    int length = 0;
    const char* text = Tcl_GetStringFromObj(value, &length);
    if (!needs_conversion_out(text, length)) return std::string(text, static_cast<std::size_t>(length));
    Tcl_DString converted;
    Tcl_UtfToExternalDString(utf8_encoding(), text, length, &converted);
    std::string out(Tcl_DStringValue(&converted), static_cast<std::size_t>(Tcl_DStringLength(&converted)));
    Tcl_DStringFree(&converted);
    return out;
}

}  // namespace vesiq::tk
