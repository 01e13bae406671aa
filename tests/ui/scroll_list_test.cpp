// The scrolling lane list: fixed visible size however many lanes, the scroll
// region, the scroll bar, and the wheel bound only while the pointer is over
// the list.

#include <gtest/gtest.h>

#include <cstdlib>

#include "details_fixture.hpp"

namespace vesiq::ui::testing {
namespace {

std::vector<std::string> many_lanes(int n) {
    std::vector<std::string> lanes;
    for (int i = 0; i < n; ++i) lanes.push_back("Lane" + std::to_string(1000 + i) + "_");
    return lanes;
}

class ScrollListTest : public DetailsTest {
protected:
    // The canvas y shown at the top of the visible part.
    int top(const ScrollList& list) { return std::stoi(tk_->call(list.canvas(), "canvasy", 0)); }
    void wheel(const ScrollList& list, int delta) {
        tk_->call("event", "generate", list.canvas(), "<MouseWheel>", "-delta", delta);
    }
    void button(const ScrollList& list, int number) {
        tk_->call("event", "generate", list.canvas(), "<Button-" + std::to_string(number) + ">", "-x", 5, "-y", 5);
    }
    std::string wheel_binding() { return tk_->call("bind", "all", "<MouseWheel>"); }
};

TEST_F(ScrollListTest, ManyLanesKeepTheWindowSize) {
    write_results(many_lanes(3));
    SampleNameWindow& few = open();
    write_results(many_lanes(200));
    SampleNameWindow& many = open();
    ASSERT_EQ(many.lanes().size(), 200u);

    const int width_10cm = std::stoi(tk_->call("winfo", "pixels", ".", "10c"));
    const int height_7cm = std::stoi(tk_->call("winfo", "pixels", ".", "7c"));
    for (SampleNameWindow* w : {&few, &many}) {
        EXPECT_EQ(winfo("reqwidth", w->lane_list().canvas()), width_10cm);
        EXPECT_EQ(winfo("reqheight", w->lane_list().canvas()), height_7cm);
        EXPECT_EQ(winfo("height", w->lane_list().canvas()), height_7cm);
    }
    EXPECT_EQ(winfo("height", many.toplevel()), winfo("height", few.toplevel()));
    EXPECT_EQ(winfo("reqheight", many.toplevel()), winfo("reqheight", few.toplevel()));

    // The scroll region is the whole content: Start to Stop.
    const ScrollList& list = many.lane_list();
    const std::vector<std::string> region = tk_->split_list(tk_->call(list.canvas(), "cget", "-scrollregion"));
    ASSERT_EQ(region.size(), 4u);
    EXPECT_EQ(std::stoi(region[3]), winfo("height", list.rows()));
    EXPECT_GT(std::stoi(region[3]), 200 * winfo("height", many.name_entry(0)));
    // The scroll bar shows a small part at the top.
    const std::vector<std::string> shown = tk_->split_list(tk_->call(list.scrollbar(), "get"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(std::stod(shown[0]), 0.0);
    EXPECT_LT(std::stod(shown[1]), 0.1);

    // Dragging the scroll bar to the end shows "Stop".
    tk_->call(list.canvas(), "yview", "moveto", 1.0);
    tk_->update();
    const int stop_y = winfo("rooty", list.stop_label()) - winfo("rooty", list.canvas());
    EXPECT_GT(stop_y, 0);
    EXPECT_LT(stop_y, height_7cm);
}

TEST_F(ScrollListTest, TheWheelScrollsOnlyWhileThePointerIsOverTheList) {
    write_results(many_lanes(60));
    SampleNameWindow& w = open();
    ScrollList& list = w.lane_list();
    const int unit = winfo("height", list.canvas()) / 10;  // a tenth of the visible height
    ASSERT_GT(unit, 0);

    // Pointer elsewhere: the wheel does nothing to the list.
    wheel(list, -120);
    EXPECT_EQ(top(list), 0);
    EXPECT_EQ(wheel_binding(), "");

    tk_->call("event", "generate", list.canvas(), "<Enter>");
    EXPECT_TRUE(list.wheel_bound());
    struct Step {
        int delta;
        int units_down;  // -delta / 120, cut toward zero
    };
    const Step steps[] = {{-120, 1}, {-360, 3}, {-119, 0}, {-250, 2}, {100, 0}, {120, -1}, {240, -2}};
    // Tk places the view in fractions of the region: a pixel either way per unit.
    auto expect_moved = [&](auto&& action, int units, const std::string& what) {
        const int before = top(list);
        action();
        if (units == 0)
            EXPECT_EQ(top(list), before) << what;
        else
            EXPECT_NEAR(top(list) - before, units * unit, std::abs(units)) << what;
    };
    for (const Step& s : steps)
        expect_moved([&] { wheel(list, s.delta); }, s.units_down, "delta " + std::to_string(s.delta));
    // X11 wheel buttons: 5 down, 4 up, one notch each.
    expect_moved([&] { button(list, 5); }, 1, "button 5");
    expect_moved([&] { button(list, 4); }, -1, "button 4");
    // A wheel event over a row widget inside the list scrolls too.
    expect_moved([&] { tk_->call("event", "generate", w.name_entry(3), "<MouseWheel>", "-delta", -120); }, 1,
                 "over an entry");
    const int expected = top(list);
    EXPECT_GT(expected, 0);

    // Moving onto a row widget inside the list is no leaving.
    tk_->call("event", "generate", list.canvas(), "<Leave>", "-detail", "NotifyInferior");
    EXPECT_TRUE(list.wheel_bound());
    // Leaving the list releases the wheel.
    tk_->call("event", "generate", list.canvas(), "<Leave>", "-detail", "NotifyAncestor");
    EXPECT_FALSE(list.wheel_bound());
    EXPECT_EQ(wheel_binding(), "");
    wheel(list, -120);
    EXPECT_EQ(top(list), expected);
}

TEST_F(ScrollListTest, TheWheelFollowsThePointerFromListToList) {
    write_results(many_lanes(40));
    SampleNameWindow& a = open();
    SampleNameWindow& b = open();
    tk_->call("event", "generate", a.lane_list().canvas(), "<Enter>");
    tk_->call("event", "generate", b.lane_list().canvas(), "<Enter>");
    EXPECT_FALSE(a.lane_list().wheel_bound());
    EXPECT_TRUE(b.lane_list().wheel_bound());
    // A late leave of the first list leaves the second one's binding alone.
    tk_->call("event", "generate", a.lane_list().canvas(), "<Leave>");
    EXPECT_TRUE(b.lane_list().wheel_bound());
    tk_->call("event", "generate", a.lane_list().canvas(), "<MouseWheel>", "-delta", -120);
    EXPECT_EQ(top(a.lane_list()), 0);
    EXPECT_GT(top(b.lane_list()), 0);

    // Closing a window while the pointer is over its list releases the wheel,
    // and a wheel event afterwards reaches no stale command.
    ::testing::internal::CaptureStderr();
    b.on_close();
    tk_->call("event", "generate", ".", "<MouseWheel>", "-delta", -120);
    tk_->update();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(wheel_binding(), "");
    EXPECT_FALSE(b.is_open());
    EXPECT_EQ(tk_->call("winfo", "exists", b.toplevel()), "0");
    EXPECT_EQ(tk_->call("winfo", "exists", a.toplevel()), "1");
}

}  // namespace
}  // namespace vesiq::ui::testing

namespace vesiq::ui::testing {
namespace {

// Tab moves the focus from field to field; a field scrolled out of view is
// brought into view, down the list and back up, and one in view stays put.
TEST_F(ScrollListTest, FocusScrollsTheRowIntoView) {
    write_results(many_lanes(60));
    SampleNameWindow& w = open();
    tk_->update();
    const ScrollList& list = w.lane_list();
    const auto visible = [&](const std::string& widget) {
        const int y = winfo("rooty", widget) - winfo("rooty", list.canvas());
        return y >= 0 && y + winfo("height", widget) <= winfo("height", list.canvas());
    };
    struct Case {
        std::size_t lane;
        bool scrolls;  // the view moves
    };
    const Case cases[] = {{1, false}, {40, true}, {59, true}, {58, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lane);
        const int before = top(list);
        tk_->call("focus", "-force", w.name_entry(c.lane));
        tk_->update();
        EXPECT_TRUE(visible(w.name_entry(c.lane)));
        EXPECT_EQ(top(list) != before, c.scrolls);
    }
    // Tab itself, from the last chip field of the visible part onwards.
    tk_->call("focus", "-force", w.name_entry(0));
    tk_->update();
    std::string focus;
    for (int i = 0; i < 300; ++i) {
        tk_->call("event", "generate", tk_->call("focus"), "<Tab>");
        tk_->update();
        focus = tk_->call("focus");
        if (focus == w.name_entry(30)) break;
    }
    ASSERT_EQ(focus, w.name_entry(30));
    EXPECT_TRUE(visible(focus));
}

}  // namespace
}  // namespace vesiq::ui::testing
