// The Tcl/Tk binding: calls, created commands, the one dispatcher that
// catches handler errors, bindings and the event loop.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tk/interp.hpp"

namespace vesiq::tk {
namespace {

namespace fs = std::filesystem;

// Texts that would do harm or break if they were ever read as Tcl script.
std::vector<std::string> hostile_texts() {
    // Each text is made to break Tcl if it were parsed: command and variable substitution,
    // unbalanced braces, backslashes, a command separator, newlines, non-ASCII, empty and very
    // long words.
    return {
        "[exec touch pwned]",
        "$env(HOME)",
        "{unbalanced",
        "}",
        "a {b} c",
        "back\\slash\\",
        "\\n not a newline",
        "line one\nline two",
        "\"quoted\" ; puts hi",
        "tab\there",
        "non-ASCII: µm, Größe, 中文, ÅÄÖ",
        "emoji: 😀",
        "",
        std::string(10000, 'x'),
        std::string(5000, '['),
    };
}

// Runs each test in a fresh temporary directory, so that a file written by a
// text executed by mistake would show up there.
class InterpTest : public ::testing::Test {
protected:
    // The directory is named by process id and becomes the working directory, so a relative file
    // written by stray script lands in it; TearDown leaves it before removing it.
    void SetUp() override {
        old_dir_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("vesiq_tk_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
    }
    fs::path old_dir_, dir_;
};

TEST_F(InterpTest, EveryWordReachesTclAsItIs) {
    Interp tk;
    std::vector<std::string> received;
    // The handler keeps every word it got and returns the last one, so both directions of the
    // crossing are checked.
    tk.command("::echo", [&](const Args& args) {
        received = args;
        return args.empty() ? std::string() : args.back();
    });
    for (const std::string& text : hostile_texts()) {
        SCOPED_TRACE(text.substr(0, 40));
        // set with a value returns that value; set with only the name reads it back.
        EXPECT_EQ(tk.call("set", "::probe", text), text);
        EXPECT_EQ(tk.call("set", "::probe"), text);
        EXPECT_EQ(tk.call("::echo", "first", text), text);
        EXPECT_EQ(received, (std::vector<std::string>{"first", text}));
    }
    // The file is absent only if no text was ever run as script.
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(InterpTest, NumbersAndListsBecomeOneWordEach) {
    Interp tk;
    // Integers and doubles become one word each; 0.1 has to come back as 0.1, with no trailing
    // binary digits.
    EXPECT_EQ(tk.call("expr", 6, "*", 7), "42");
    EXPECT_EQ(tk.call("set", "::n", -9000000000LL), "-9000000000");
    EXPECT_EQ(tk.call("set", "::n", 0.1), "0.1");
    EXPECT_EQ(tk.call("set", "::n", 2.5), "2.5");
    // list() builds one word whose four elements, including the empty one, survive as given.
    EXPECT_EQ(tk.call("llength", list({"a b", "{", "[exec touch pwned]", ""})), "4");
    EXPECT_EQ(tk.call("lindex", list({"a b", "{", "c"}), 1), "{");
    EXPECT_EQ(tk.call("lindex", list(std::vector<std::string>{"x", "$env(HOME)"}), 1), "$env(HOME)");
    EXPECT_EQ(tk.split_list(tk.call("list", "a b", "}", "")), (std::vector<std::string>{"a b", "}", ""}));
    std::vector<Arg> words = {"string", "length", "héllo"};
    // The length counts characters, not UTF-8 bytes, so "héllo" is 5.
    EXPECT_EQ(tk.call(words), "5");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(InterpTest, TclErrorsThrowWithTclsMessage) {
    Interp tk;
    try {
        tk.call("no_such_command", "x");
        FAIL() << "no exception";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("invalid command name \"no_such_command\""), std::string::npos);
    }
    EXPECT_THROW(tk.split_list("{unbalanced"), Error);
    // An empty word list has no command to call.
    EXPECT_THROW(tk.call(std::vector<Arg>{}), Error);
    // The interpreter is still fine afterwards.
    EXPECT_EQ(tk.call("string", "toupper", "ok"), "OK");
}

TEST_F(InterpTest, HandlersTakeAndReturnWhatTheyDeclare) {
    Interp tk;
    int calls = 0;
    // Without a name, command() returns a new generated one; a handler may take no words or Args
    // and return nothing, which gives "", or a string. a adds 1 and c adds 3, hence 4.
    std::string a = tk.command([&] { ++calls; });
    std::string b = tk.command([&] { return std::string("from b"); });
    std::string c = tk.command([&](const Args& args) { calls += static_cast<int>(args.size()); });
    std::string d = tk.command([](const Args& args) { return args.at(0) + args.at(1); });
    EXPECT_EQ(tk.call(a), "");
    EXPECT_EQ(tk.call(b), "from b");
    EXPECT_EQ(tk.call(c, 1, 2, 3), "");
    EXPECT_EQ(tk.call(d, "x", "y"), "xy");
    EXPECT_EQ(calls, 4);
    EXPECT_NE(a, b);

    tk.delete_command(a);
    EXPECT_THROW(tk.call(a), Error);
}

TEST_F(InterpTest, DispatcherReportsHandlerErrorsOnOneLineAndCarriesOn) {
    Interp tk;
    // The message holds a newline, which the dispatcher turns into a space so each report is one
    // line after "vesiq: "; a throw of no standard exception gets a fixed text.
    std::string std_failure = tk.command([]() -> void { throw std::runtime_error("cannot read 'x.csv':\nno such file"); });
    std::string odd_failure = tk.command([]() -> void { throw 42; });
    std::string fine = tk.command([] { return std::string("still here"); });

    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(tk.call(std_failure));
    EXPECT_NO_THROW(tk.call(odd_failure));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "vesiq: cannot read 'x.csv': no such file\n"
              "vesiq: unknown error in a command handler\n");
    EXPECT_EQ(tk.call(fine), "still here");
}

TEST_F(InterpTest, NestedHandlerFailureStopsTheOuterHandlerAndIsReportedOnce) {
    Interp tk;
    bool went_on = false;
    // The failure in inner ends outer's tk.call, so went_on stays false, and it is reported once,
    // not again at the outer level.
    std::string inner = tk.command([]() -> void { throw std::invalid_argument("chip number 'x' is no number"); });
    std::string outer = tk.command([&] {
        tk.call(inner);
        went_on = true;
    });
    ::testing::internal::CaptureStderr();
    tk.call(outer);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vesiq: chip number 'x' is no number\n");
    EXPECT_FALSE(went_on);
}

TEST_F(InterpTest, ErrorsInEventsGoToStandardErrorWithoutDialogAndEventsGoOn) {
    Interp tk;
    int later = 0;
    tk.call("ttk::button", ".b", "-command", tk.command([]() -> void { throw std::runtime_error("handler failed"); }));
    std::string count = tk.command([&] { ++later; });
    // Three idle scripts run in order: the button's failing handler, a plain Tcl error, then the
    // counter, which must still run.
    tk.call("after", 0, ".b", "invoke");
    tk.call("after", 0, list({"error", "plain Tcl error"}));
    tk.call("after", 0, count);
    ::testing::internal::CaptureStderr();
    tk.update();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "vesiq: handler failed\nvesiq: plain Tcl error\n");
    EXPECT_EQ(later, 1);
    // No error dialog appeared: "." holds only the button.
    EXPECT_EQ(tk.split_list(tk.call("winfo", "children", ".")), std::vector<std::string>{".b"});
    // The event loop still runs handlers after the errors.
    tk.call("after", 0, count);
    tk.update();
    EXPECT_EQ(later, 2);
}

TEST_F(InterpTest, BindPassesTheChosenSubstitutions) {
    Interp tk;
    tk.call("ttk::frame", ".f");
    tk.call("pack", ".f");
    tk.update();
    std::vector<std::string> got;
    // Only %W and %d are substituted, each handed over as one word; the -data text arrives
    // unparsed.
    tk.bind(".f", "<<Probe>>", {"%W", "%d"}, [&](const Args& args) { got = args; });
    tk.call("event", "generate", ".f", "<<Probe>>", "-data", "[exec touch pwned] $env(HOME)");
    EXPECT_EQ(got, (std::vector<std::string>{".f", "[exec touch pwned] $env(HOME)"}));

    int plain = 0;
    tk.bind(".f", "<<Other>>", [&] { ++plain; });
    tk.call("event", "generate", ".f", "<<Other>>");
    EXPECT_EQ(plain, 1);

    // Each spec is refused: a lone percent, no percent, two letters, script text, a doubled
    // percent and percent with a space.
    for (const char* bad : {"%", "W", "%WW", "; exec touch pwned", "%%", "% "})
        EXPECT_THROW(tk.bind(".f", "<<Bad>>", {bad}, [] {}), Error) << bad;
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(InterpTest, ProtocolHandlerIsTheRegisteredCommand) {
    Interp tk;
    int closes = 0;
    // wm protocol reports the generated command name, so the handler is what Tk calls on close.
    std::string cmd = tk.protocol(".", "WM_DELETE_WINDOW", [&] { ++closes; });
    EXPECT_EQ(tk.call("wm", "protocol", ".", "WM_DELETE_WINDOW"), cmd);
    tk.call(cmd);
    EXPECT_EQ(closes, 1);
}

TEST_F(InterpTest, RunEndsOnQuitOrWhenTheMainWindowIsGone) {
    Interp tk;
    // Should the 20 ms quit never end run(), this stops it after 5 seconds and leaves ::timed_out
    // set.
    tk.command("::watchdog", [&] {
        tk.call("set", "::timed_out", 1);
        tk.quit();
    });
    std::string watchdog = tk.call("after", 5000, "::watchdog");

    tk.call("after", 20, tk.command([&] { tk.quit(); }));
    tk.run();
    EXPECT_EQ(tk.call("info", "exists", "::timed_out"), "0");
    EXPECT_FALSE(tk.quit_requested());

    // A quit made before run() is not lost.
    tk.quit();
    // The quit asked for before run() makes it return at once, and run() clears the request.
    tk.run();
    EXPECT_FALSE(tk.quit_requested());

    // Destroying "." ends run() without quit().
    tk.call("after", 20, "destroy", ".");
    tk.run();
    EXPECT_EQ(tk.call("info", "exists", "::timed_out"), "0");
    EXPECT_THROW(tk.call("winfo", "exists", "."), Error);  // Tk is gone with "."
}

TEST_F(InterpTest, ScaleFollowsTkScaling) {
    Interp tk;
    // 2.0 pixels per point times 72 points per inch is 144 dpi, and 144 / 96 gives 1.5; the
    // tolerance covers Tk's rounding.
    tk.call("tk", "scaling", 2.0);  // Tk keeps it in whole pixels per millimetre of the screen
    EXPECT_NEAR(tk.scale_to_96dpi(), 1.5, 0.01);
    tk.call("tk", "scaling", 96.0 / 72.0);
    EXPECT_NEAR(tk.scale_to_96dpi(), 1.0, 0.01);
}

TEST_F(InterpTest, WithoutDisplayStartingFailsWithAMessage) {
    const char* display = std::getenv("DISPLAY");
    // The value is copied because unsetenv may invalidate the pointer getenv returned; DISPLAY is
    // set back only if it existed.
    std::string saved = display ? display : "";
    ::unsetenv("DISPLAY");
    try {
        Interp tk;
        ADD_FAILURE() << "Tk started without a display";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("display"), std::string::npos) << e.what();
    }
    if (display) ::setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace vesiq::tk
