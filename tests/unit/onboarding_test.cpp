// The first-run tour on the host: when it shows, what its end applies (once), and the `native`
// commands of its window.
#include "config_home.h"
#include "core/task_queue.h"
#include "core/windows.h"
#include "fake_shell.h"
#include "fake_tray.h"
#include "main/native_command.h"
#include "main/onboarding.h"
#include "main/startup.h"
#include "scoped_env.h"
#include "shell/gl_renderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <utility>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Sites = std::vector<std::string>;

// The seven defaults, in the order every load answer lists them.
const std::string default_sites = R"(["youtube.com","x.com","tiktok.com","instagram.com",)"
                                  R"("facebook.com","reddit.com","twitch.tv"])";

// Start at login is written under a configuration folder of the test's own.
class Tour : public ::testing::Test {
  protected:
    // The entry lives under this fixture's own ConfigHome, so each test starts without one.
    bool autostart_written() const { return fs::exists(home.autostart_entry()); }

    // The companion's start, recorded in the shell's calls so its order shows.
    CompanionStart recorder(TestApp& t) {
        // Captures the TestApp by reference, so the returned start must not be used after that
        // TestApp is gone.
        return [&t](App&) { t.shell.calls.push_back("start companion"); };
    }
    // Builds the window directly, then routes its events to on_onboarding_window_event with the
    // recorder, so a close request runs the tour's end.
    void open_tour(TestApp& t) {
        ASSERT_EQ(build_window(t.app, onboarding_window()), std::nullopt);
        t.shell.set_window_event_handler(onboarding_label, [this, &t](const shell::WindowEvent& e) {
            on_onboarding_window_event(t.app, e, recorder(t));
        });
    }
    // Flushes first, then reads the file back, to see what reached disk and not only memory.
    Prefs saved_prefs(TestApp& t) {
        flush_prefs(*t.app.shared);
        return load_prefs(t.dir);
    }
    Prefs memory(TestApp& t) {
        std::lock_guard lock(t.app.shared->host_lock);
        return t.app.shared->host.prefs;
    }

    ConfigHome home;
};

// A configured system: its settings, a history and guard choices of its own.
Prefs configured() {
    // Store entries hold JSON as text, the way pages write them.
    Prefs prefs;
    prefs.store["wt-settings"] = R"({"focus":50,"long":20,"coat":"ginger","sound":false})";
    prefs.store["wt-history"] = R"({"2025-03-09":3})";
    prefs.swat_on = true;
    prefs.swat_style = "gentle";
    prefs.sites = Sites{"kept.example"};
    prefs.swats = 7;
    return prefs;
}

// Stored settings that nest far deeper than any page writes: reading them must not recurse
// once per level.
Prefs deeply_nested_settings() {
    Prefs prefs;
    // The text is {"focus":{"focus":…1} with 100000 closing braces.
    const int depth = 100000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += R"({"focus":)";
    text += "1" + std::string(depth, '}');
    prefs.store["wt-settings"] = text;
    return prefs;
}

json stored_settings(const Prefs& prefs) {
    // at throws when the key is missing, and get<std::string> needs a stored text; callers assert
    // is_string first.
    return json::parse(prefs.store.at("wt-settings").get<std::string>());
}

TEST_F(Tour, TheWindowIs720By520CentredFixedWithTheBridgeAndListensToItsClose) {
    TestApp t;
    ASSERT_EQ(open_onboarding(t.app), std::nullopt);
    const FakeWindow* w = t.shell.find(onboarding_label);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->look.page, "onboarding.html");
    EXPECT_EQ(w->look.title, "Quillory");
    EXPECT_EQ((std::pair{w->look.width, w->look.height}), (std::pair{720, 520}));
    EXPECT_TRUE(w->look.centered);
    EXPECT_FALSE(w->look.resizable);
    EXPECT_FALSE(w->look.maximizable);
    EXPECT_TRUE(w->look.closable);
    EXPECT_TRUE(w->look.visible);
    // The init script ends with the same bridge that framed_window builds, so the tour talks to
    // the host the way a framed page does.
    EXPECT_TRUE(
        w->look.init_script.ends_with(framed_window("sites", "sites.html", 1, 1).init_script));
    EXPECT_TRUE(static_cast<bool>(w->on_event));
}

// The tour's live cats, in frames of its page, move at the cadence the desk cat will: the page
// is told how the pages are painted, as the cat window is, before the bridge.
TEST_F(Tour, ThePageIsToldHowThePagesArePaintedBeforeTheBridge) {
    // With the variable set to "1" the prefix names software painting; otherwise it names gpu.
    for (bool cpu : {false, true}) {
        ScopedEnv painting(shell::cpu_painting_variable, cpu ? "1" : nullptr);
        EXPECT_EQ(onboarding_window().init_script,
                  std::string(cpu ? "window.__WT_PAINT = 'software';\n"
                                  : "window.__WT_PAINT = 'gpu';\n") +
                      framed_window("sites", "sites.html", 1, 1).init_script);
    }
}

// Closing unfinished marks the tour done and saves it, leaves every other pref as it was, writes
// the autostart entry, and starts the companion only after the close.
TEST_F(Tour, ClosingWithoutFinishingMarksItDoneChangesNothingElseAndStartsTheCompanion) {
    TestApp t(configured());
    open_tour(t);
    t.shell.request_close(onboarding_label);
    EXPECT_FALSE(t.shell.window_exists(onboarding_label));
    EXPECT_EQ(t.shell.calls, (std::vector<std::string>{"create onboarding", "close onboarding",
                                                       "start companion"}));
    Prefs expected = configured();
    expected.onboarded = true;
    EXPECT_EQ(memory(t), expected);
    EXPECT_EQ(saved_prefs(t), expected);
    EXPECT_TRUE(autostart_written());
}

// Only focus, short, takeover, sound and coat are copied: long stays 20 and every is not added.
// Guard sites keep only the strings, in order, so {"a.com",3,"b.com",null} becomes a.com, b.com.
// History and swats are left alone.
TEST_F(Tour, AResultSetsTheFiveSettingsKeepsTheOthersAndTheGuardChoices) {
    TestApp t(configured());
    open_tour(t);
    json result = {
        {"settings",
         {{"focus", 30},
          {"short", 10},
          {"takeover", false},
          {"sound", true},
          {"coat", "tabby"},
          {"long", 99},
          {"every", 2}}},
        {"guard", {{"on", false}, {"style", "strict"}, {"sites", {"a.com", 3, "b.com", nullptr}}}},
        {"allSites", {"youtube.com"}},
    };
    finish_onboarding(t.app, result, recorder(t));
    Prefs after = saved_prefs(t);
    EXPECT_EQ(stored_settings(after), json::parse(R"({"focus":30,"short":10,"takeover":false,
              "sound":true,"coat":"tabby","long":20})"));
    EXPECT_EQ(after.swat_on, false);
    EXPECT_EQ(after.swat_style, "strict");
    EXPECT_EQ(after.sites, (Sites{"a.com", "b.com"})) << "only the texts, in order";
    EXPECT_EQ(after.store.at("wt-history"), configured().store.at("wt-history"));
    EXPECT_EQ(after.swats, 7u);
    EXPECT_TRUE(after.onboarded);
    EXPECT_EQ(memory(t), after);
    EXPECT_TRUE(autostart_written());
    EXPECT_EQ(t.shell.calls, (std::vector<std::string>{"create onboarding", "close onboarding",
                                                       "start companion"}));
}

// A member that is missing or of the wrong type keeps the old value. Stored settings that cannot
// be read (not JSON, not a text, or nested too deeply) are replaced by the result's settings
// alone. An empty sites list is stored as empty, not skipped.
TEST_F(Tour, WhatTheResultLacksOrHoldsInTheWrongTypeLeavesTheSettingAsItWas) {
    struct Case {
        const char* name;
        Prefs before;
        json result;
        json settings_after;
        Prefs guard_after; // only swat_on, swat_style and sites are compared
    };
    Prefs unset;
    Prefs guarded = configured();
    Prefs not_json;
    not_json.store["wt-settings"] = "{not json";
    Prefs a_number;
    a_number.store["wt-settings"] = 5;
    const Case cases[] = {
        {"no settings, none stored", unset, json{{"guard", {{"on", true}}}}, json::object(),
         [] {
             Prefs p;
             p.swat_on = true;
             return p;
         }()},
        {"no settings, some stored", guarded, json::object(),
         json::parse(R"({"focus":50,"long":20,"coat":"ginger","sound":false})"), guarded},
        {"settings not an object", guarded, json{{"settings", "focus=30"}},
         json::parse(R"({"focus":50,"long":20,"coat":"ginger","sound":false})"), guarded},
        {"stored text not JSON", not_json, json{{"settings", {{"focus", 15}}}}, json{{"focus", 15}},
         not_json},
        {"stored value not a text", a_number, json{{"settings", {{"coat", "white"}}}},
         json{{"coat", "white"}}, a_number},
        {"guard members of the wrong type", guarded,
         json{{"guard", {{"on", "no"}, {"style", 2}, {"sites", "a.com"}}}},
         json::parse(R"({"focus":50,"long":20,"coat":"ginger","sound":false})"), guarded},
        {"an empty sites list", guarded, json{{"guard", {{"sites", json::array()}}}},
         json::parse(R"({"focus":50,"long":20,"coat":"ginger","sound":false})"),
         [] {
             Prefs p = configured();
             p.sites = Sites{};
             return p;
         }()},
        {"a text, as from a page whose argument was not JSON", guarded, json("{oops"),
         json::parse(R"({"focus":50,"long":20,"coat":"ginger","sound":false})"), guarded},
        {"stored text nested too deeply", deeply_nested_settings(),
         json{{"settings", {{"focus", 15}}}}, json{{"focus", 15}}, deeply_nested_settings()},
    };
    // Afterwards the settings are always stored as text, even when a number was stored before.
    for (const auto& c : cases) {
        TestApp t(c.before);
        open_tour(t);
        finish_onboarding(t.app, c.result, recorder(t));
        Prefs after = saved_prefs(t);
        EXPECT_TRUE(after.onboarded) << c.name;
        ASSERT_TRUE(after.store.at("wt-settings").is_string()) << c.name;
        EXPECT_EQ(stored_settings(after), c.settings_after) << c.name;
        EXPECT_EQ(after.swat_on, c.guard_after.swat_on) << c.name;
        EXPECT_EQ(after.swat_style, c.guard_after.swat_style) << c.name;
        EXPECT_EQ(after.sites, c.guard_after.sites) << c.name;
    }
}

// Each run ends the tour a second time, once through a late close request and once through a
// second finish. The autostart entry is removed after the first end, so any second write would
// show up.
TEST_F(Tour, OnlyTheFirstEndActsFinishThenCloseAndFinishTwice) {
    for (bool then_close : {true, false}) {
        TestApp t(configured());
        open_tour(t);
        finish_onboarding(t.app, json{{"settings", {{"focus", 15}}}}, recorder(t));
        Prefs first = saved_prefs(t);
        fs::remove(home.autostart_entry());
        if (then_close) {
            // The window is gone by now; a late close request still reaches the handler.
            on_onboarding_window_event(t.app, {shell::WindowEventKind::CloseRequested, {}},
                                       recorder(t));
        } else {
            finish_onboarding(t.app, json{{"settings", {{"focus", 60}}}}, recorder(t));
        }
        EXPECT_EQ(saved_prefs(t), first) << then_close;
        EXPECT_EQ(stored_settings(first)["focus"], 15);
        EXPECT_FALSE(autostart_written()) << then_close;
        EXPECT_EQ(t.shell.calls, (std::vector<std::string>{"create onboarding", "close onboarding",
                                                           "start companion"}))
            << then_close;
    }
}

// Even Destroyed leaves the tour owed and the window open.
TEST_F(Tour, EventsOtherThanACloseRequestAreIgnored) {
    TestApp t;
    open_tour(t);
    for (auto kind : {shell::WindowEventKind::Moved, shell::WindowEventKind::PageProcessEnded,
                      shell::WindowEventKind::Destroyed})
        on_onboarding_window_event(t.app, {kind, {3, 4}}, recorder(t));
    EXPECT_FALSE(memory(t).onboarded);
    EXPECT_TRUE(t.shell.window_exists(onboarding_label));
    EXPECT_EQ(t.shell.calls, (std::vector<std::string>{"create onboarding"}));
}

// The load answer is compact with sorted keys. When fresh, the guard is on with style "warn" and
// the default sites, and settings are {}. A missing style reads as "warn", and stored settings
// that are not an object, or that nest too deeply, read as {}.
TEST_F(Tour, LoadAnswersTheStartDataSortedAndCompact) {
    struct Case {
        const char* name;
        Prefs prefs;
        std::string answer;
    };
    Prefs fresh;
    Prefs off = configured();
    off.swat_on = false;
    off.swat_style.reset();
    off.sites = Sites{};
    off.store["wt-settings"] = R"({"focus":30,"coat":"white"})";
    Prefs broken;
    broken.store["wt-settings"] = "[1,2]";
    broken.swat_style = "strict";
    const Case cases[] = {
        {"fresh", fresh,
         R"({"allSites":)" + default_sites + R"(,"guard":{"on":true,"sites":)" + default_sites +
             R"(,"style":"warn"},"settings":{}})"},
        {"guard off, empty list", off,
         R"({"allSites":)" + default_sites +
             R"(,"guard":{"on":false,"sites":[],"style":"warn"},"settings":{"coat":"white","focus":30}})"},
        {"stored settings not an object", broken,
         R"({"allSites":)" + default_sites + R"(,"guard":{"on":true,"sites":)" + default_sites +
             R"(,"style":"strict"},"settings":{}})"},
        {"stored settings nested too deeply", deeply_nested_settings(),
         R"({"allSites":)" + default_sites + R"(,"guard":{"on":true,"sites":)" + default_sites +
             R"(,"style":"warn"},"settings":{}})"},
    };
    for (const auto& c : cases) {
        TestApp t(c.prefs);
        EXPECT_EQ(native_command(t.app, "load", "", onboarding_label), c.answer) << c.name;
        EXPECT_EQ(memory(t), c.prefs) << c.name << ": load changes nothing";
    }
}

TEST_F(Tour, TheResultIsTheArgumentsJsonOrElseTheTextItself) {
    // Surrounding whitespace is accepted; malformed, empty or too-deep text comes back as a JSON
    // string of the text itself.
    EXPECT_EQ(tour_result(R"({"guard":{"on":false}})"), json::parse(R"({"guard":{"on":false}})"));
    EXPECT_EQ(tour_result(" [1, 2] "), json::parse("[1,2]"));
    EXPECT_EQ(tour_result("{oops"), json("{oops"));
    EXPECT_EQ(tour_result(""), json(""));
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(tour_result(deep), json(deep)) << "too deep to read: handed on as a text";
}

// Perms answers a fixed object whatever the argument. Finish from any other window is ignored, and
// no shell call is made.
TEST_F(Tour, PermsAndUnknownCommandsAndOtherWindowsChangeNothing) {
    TestApp t(configured());
    EXPECT_EQ(native_command(t.app, "perms", "anything", onboarding_label),
              R"({"ae":true,"ax":true})");
    EXPECT_EQ(native_command(t.app, "perms", "", onboarding_label), R"({"ae":true,"ax":true})");
    for (const char* cmd : {"ax", "ae", "Load", "sites", ""})
        EXPECT_EQ(native_command(t.app, cmd, "{}", onboarding_label), "") << cmd;
    for (const char* window : {"cat", "panel", "sites", "walk", "Onboarding"}) {
        EXPECT_EQ(native_command(t.app, "load", "", window), "") << window;
        EXPECT_EQ(native_command(t.app, "finish", "{}", window), "") << window;
        EXPECT_EQ(native_command(t.app, "perms", "", window), "") << window;
    }
    EXPECT_FALSE(memory(t).onboarded) << "only the tour's window finishes the tour";
    EXPECT_EQ(t.shell.calls, std::vector<std::string>{});
}

TEST_F(Tour, AFirstStartShowsTheTourInsteadOfTheCompanion) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"no settings file", std::nullopt, {"quillory"}},
        {"not onboarded", R"({"onboarded": false})", {"quillory", "--autostart"}},
        {"--tour on a configured system",
         R"({"onboarded": true, "goal": 6})",
         {"quillory", "--tour"}},
    };
    for (const auto& c : cases) {
        TestApp t;
        // Resetting shared makes setup_app build it from the folder. Any of the three cases shows
        // only the tour, creates no cat window and leaves the file untouched.
        t.app.shared.reset();
        fs::create_directories(t.dir);
        if (c.file) std::ofstream(t.dir / "settings.json") << *c.file;
        t.app.args = c.args;
        EXPECT_EQ(setup_app(t.app, t.dir), std::nullopt) << c.name;
        EXPECT_EQ(t.shell.calls, std::vector<std::string>{"create onboarding"}) << c.name;
        EXPECT_FALSE(t.shell.window_exists(cat_label)) << c.name;
        EXPECT_FALSE(memory(t).onboarded) << c.name;
        std::ifstream file(t.dir / "settings.json");
        std::string text((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(text, c.file.value_or("")) << c.name << ": nothing is saved before the end";
    }
}

// Without its window the tour cannot be taken: the companion starts at once and the tour is
// still owed at the next start.
TEST_F(Tour, AFirstStartWhoseTourCannotBeBuiltStartsTheCompanion) {
    std::promise<void> release; // set before the app ends, whose end waits for its workers
    std::promise<void> started;
    TrayTestApp t;
    t.app.shared.reset();
    fs::create_directories(t.dir);
    t.app.args = {"quillory", "--autostart"}; // no panel: the cat window is what shows the start
    // Every worker held until the tour's build has failed, so that the companion's start, queued
    // behind them, finds the shell building windows again.
    std::shared_future<void> released = release.get_future().share();
    // Posts one blocking task per worker, so every worker waits on release.
    for (std::size_t i = 0; i < task_workers; ++i)
        EXPECT_TRUE(t.app.workers->tasks.post([released] { released.wait(); }));
    // The pointer watch's timer is started late in the companion's start, after its windows.
    t.shell.on_timer = [&started, once = false](std::chrono::milliseconds) mutable {
        // std::exchange returns the old flag, so only the first timer call sets the promise, since
        // a second set_value would throw.
        if (!std::exchange(once, true)) started.set_value();
    };
    // Makes the tour window fail to build; setup_app still returns no error and falls back to the
    // companion.
    t.shell.build_error = "no display";
    EXPECT_EQ(setup_app(t.app, t.dir), std::nullopt);
    EXPECT_EQ(t.shell.calls, std::vector<std::string>{"create onboarding"});
    // Cleared before the workers are released, so the companion's windows can build.
    t.shell.build_error.reset();
    release.set_value();
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    t.app.workers->tasks.stop(); // waits for the rest of the start, which is still a task

    // The companion runs while the tour stays owed: onboarded is false in memory and on disk, and
    // no autostart entry is written.
    EXPECT_EQ(t.shell.exit_code, std::nullopt);
    EXPECT_FALSE(t.shell.window_exists(onboarding_label));
    EXPECT_TRUE(t.shell.window_exists(cat_label));
    EXPECT_TRUE(t.tray.request);
    EXPECT_FALSE(memory(t).onboarded);
    EXPECT_FALSE(saved_prefs(t).onboarded);
    EXPECT_FALSE(fs::exists(t.home.autostart_entry())) << "only the tour's end makes one";
}

TEST_F(Tour, ASecondLaunchWhileTheTourShowsChangesNothing) {
    TestApp t;
    ASSERT_EQ(open_onboarding(t.app), std::nullopt);
    // A second launch during the tour neither focuses nor creates any window.
    on_second_instance(t.app);
    EXPECT_EQ(t.shell.calls, std::vector<std::string>{"create onboarding"});
    EXPECT_FALSE(memory(t).onboarded);
}

} // namespace
