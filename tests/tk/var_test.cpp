// Linked variables: values in and out of Tcl exactly, and through widgets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tk/interp.hpp"
#include "tk/var.hpp"

namespace vesiq::tk {
namespace {

const std::vector<std::string> texts = {
    "[exec touch pwned]", "$env(HOME)", "{", "}", "a\\b", "two\nlines", "Größe µm 中文", "emoji 😀", "",
    std::string(10000, 'y'),
};

TEST(Var, HoldsAnyTextExactlyAndSharesItWithAnEntry) {
    Interp tk;
    Var var(tk, "initial");
    EXPECT_EQ(var.get(), "initial");
    EXPECT_EQ(tk.call("set", var.name()), "initial");
    tk.call("ttk::entry", ".e", "-textvariable", var.name());
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        var.set(text);
        EXPECT_EQ(var.get(), text);
        EXPECT_EQ(tk.call(".e", "get"), text);
        // Typing into the entry reaches the variable.
        tk.call(".e", "delete", 0, "end");
        tk.call(".e", "insert", 0, text + "!");
        EXPECT_EQ(var.get(), text + "!");
    }
}

// Characters beyond U+FFFF as Tcl itself holds them (two surrogate halves,
// as a typed emoji arrives), and Tcl's own form of NUL, come out as standard
// UTF-8.
TEST(Var, CharactersTclMakesComeOutAsUtf8) {
    Interp tk;
    EXPECT_EQ(tk.call("format", "%c%c%c%c", 0xD83D, 0xDE00, 0x4E2D, 0xE9), "\U0001F600\u4E2D\u00E9");
    Var var(tk);
    tk.call("set", var.name(), tk.call("format", "a%cb", 0));
    EXPECT_EQ(var.get(), std::string("a\0b", 3));
    // A word Tcl splits into list items, each as the user sees it.
    EXPECT_EQ(tk.split_list(tk.call("list", "\U0001F9EA tube", "\u6F22\u5B57")),
              (std::vector<std::string>{"\U0001F9EA tube", "\u6F22\u5B57"}));
}

TEST(Var, NamesAreUniqueAndGlobal) {
    Interp tk;
    Var a(tk), b(tk);
    EXPECT_NE(a.name(), b.name());
    EXPECT_EQ(a.name().rfind("::", 0), 0u);
    EXPECT_EQ(a.get(), "");
}

TEST(Var, BooleansFollowTclsRules) {
    Interp tk;
    Var flag(tk, "0");
    tk.call("ttk::checkbutton", ".c", "-variable", flag.name(), "-onvalue", 1, "-offvalue", 0);
    EXPECT_FALSE(flag.get_bool());
    tk.call(".c", "invoke");
    EXPECT_TRUE(flag.get_bool());
    for (auto [text, value] : std::vector<std::pair<std::string, bool>>{
             {"1", true}, {"0", false}, {"true", true}, {"no", false}, {"on", true}}) {
        flag.set(text);
        EXPECT_EQ(flag.get_bool(), value) << text;
    }
    flag.set_bool(false);
    EXPECT_EQ(flag.get(), "0");
    flag.set("maybe");
    EXPECT_THROW(flag.get_bool(), Error);
}

TEST(Var, IsUnsetWhenDestroyedAndMovesCleanly) {
    Interp tk;
    std::string name;
    {
        Var var(tk, "x");
        name = var.name();
        Var moved = std::move(var);
        EXPECT_EQ(moved.get(), "x");
        EXPECT_EQ(tk.call("info", "exists", name), "1");
    }
    EXPECT_EQ(tk.call("info", "exists", name), "0");
}

TEST(Var, OutlivingTheInterpreterIsHarmless) {
    auto tk = std::make_unique<Interp>();
    Var var(*tk, "x");
    tk.reset();
    SUCCEED();  // var's destructor must not touch the deleted interpreter (ASan checks)
}

}  // namespace
}  // namespace vesiq::tk
