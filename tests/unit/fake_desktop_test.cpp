// The desktop fakes answer as scripted and record what was asked, in the order the guard asks:
// the foreground window, its address bar, its selected tab, then (after the reach) the
// foreground again before Ctrl+W or a minimise.
#include "fake_desktop.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

const shell::ForegroundWindow browser{0x2a00007, "Videos - Browser", 4242,
                                      "/usr/lib/chromium/chromium"};
const shell::ForegroundWindow editor{0x3c00011, "notes.txt", 5151, "/usr/bin/gedit"};

} // namespace

TEST(FakeDesktop, AnswersTheScriptedForegroundInTurnAndKeepsTheLast) {
    FakeDesktop desktop;
    desktop.foreground = {std::nullopt, browser, editor};
    EXPECT_EQ(desktop.foreground_window(), std::nullopt); // between two windows
    EXPECT_EQ(desktop.foreground_window(), browser);
    EXPECT_EQ(desktop.foreground_window(), editor);
    EXPECT_EQ(desktop.foreground_window(), editor);
    EXPECT_EQ(desktop.calls().size(), 4u);
}

TEST(FakeDesktop, RecordsAReachThatClosesATabAndOneThatMinimisesAnApp) {
    FakeDesktop desktop;
    FakeAccessibility accessibility;
    desktop.foreground = {browser};
    accessibility.address_bars[browser.id] = "https://www.example.com/watch?v=1";
    accessibility.selected_tabs[browser.id] = {120, 8, 200, 34};

    // The guard's watch runs on a thread of its own.
    std::thread watch([&] {
        auto window = desktop.foreground_window();
        ASSERT_TRUE(window);
        EXPECT_EQ(accessibility.address_bar(*window, 300ms), "https://www.example.com/watch?v=1");
        EXPECT_EQ(accessibility.selected_tab(*window, 300ms), (shell::Rect{120, 8, 200, 34}));
        EXPECT_EQ(accessibility.address_bar(editor, 300ms), std::nullopt);
        EXPECT_FALSE(desktop.send_ctrl_w_to(window->id));
        EXPECT_TRUE(desktop.send_ctrl_w_to(editor.id)); // not in front: refused
        desktop.minimise_error = "the window could not be minimised";
        EXPECT_EQ(desktop.minimise_window(editor.id), "the window could not be minimised");
    });
    watch.join();

    EXPECT_EQ(desktop.calls(),
              (std::vector<std::string>{"foreground", "ctrl+w " + std::to_string(browser.id),
                                        "ctrl+w " + std::to_string(editor.id) + " refused",
                                        "minimise " + std::to_string(editor.id)}));
    EXPECT_EQ(accessibility.calls(),
              (std::vector<std::string>{"address bar " + std::to_string(browser.id) + " 300ms",
                                        "selected tab " + std::to_string(browser.id) + " 300ms",
                                        "address bar " + std::to_string(editor.id) + " 300ms"}));
}
