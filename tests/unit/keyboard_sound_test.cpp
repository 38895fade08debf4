/*
 * Tests the user's own keyboard sound. It covers choosing a media type from the file name,
 * encoding the stored copy as a base64 data URL, recognising audio by its first bytes, and copying
 * a chosen file into the data folder under a size limit. It also covers the pick flow through the
 * fake shell, which stores the copy, records the name in prefs and previews it on the cat window.
 * PickApp adds that window and a folder of files to choose from. The last test checks that two
 * picks confirmed together leave one choice whole.
 */
#include "fake_shell.h"

#include "core/replace_file.h"
#include "core/windows.h"
#include "main/cat_messages.h"
#include "main/cat_page.h"
#include "main/keyboard_sound.h"
#include "menu/menu_model.h"
#include "text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <barrier>
#include <fstream>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The std::string literal suffix keeps the embedded zero bytes, which a plain C string would cut
// short.
const std::string wav_head = "RIFF\x24\0\0\0WAVEfmt "s;

// A sound file of exactly `size` bytes: a WAV header, then silence.
std::string wav_of_size(std::size_t size) {
    std::string bytes = wav_head;
    // Pads with zero bytes up to `size`; a size below the header's length would cut the header
    // itself.
    bytes.resize(size, '\0');
    return bytes;
}

// A TestApp with its cat window and a folder of files to choose from.
struct PickApp : TestApp {
    // Sits beside the app's data folder, not inside it, so chosen files never mix with stored
    // ones.
    fs::path picks = dir.string() + "-picks";
    PickApp() {
        EXPECT_EQ(shell.create_window(cat_window("")), std::nullopt);
        fs::create_directories(picks);
    }
    ~PickApp() { fs::remove_all(picks); }
    fs::path pick(const std::string& name, const std::string& bytes) {
        write_text(picks / name, bytes);
        // Sets the path the fake shell's chooser returns next.
        shell.chosen = (picks / name).string();
        return picks / name;
    }
    std::optional<std::string> keyboard() {
        // Reads the preference under host_lock, the same lock the app's own writers take.
        std::lock_guard lock(app.shared->host_lock);
        return app.shared->host.prefs.keyboard;
    }
    std::string stored() { return read_text(dir / keyboard_sample_name); }
};

} // namespace

TEST(KeyboardSample, MediaTypeFollowsTheNamesLastExtensionInAnyCase) {
    // Only the text after the last dot counts, compared without regard to case. A name with no dot
    // is checked whole ("mp3" gives audio/mpeg). aac shares audio/mp4 with m4a, and anything
    // unknown, such as opus, empty or a trailing dot, falls back to audio/wav.
    const std::pair<std::string, std::string> cases[] = {
        {"Click.MP3", "audio/mpeg"}, {"click", "audio/wav"},     {"a.flac", "audio/flac"},
        {"a.FLAC", "audio/flac"},    {"b.m4a", "audio/mp4"},     {"b.Aac", "audio/mp4"},
        {"c.ogg", "audio/ogg"},      {"d.wav", "audio/wav"},     {"e.opus", "audio/wav"},
        {"mp3", "audio/mpeg"},       {"x.ogg.wav", "audio/wav"}, {"x.wav.ogg", "audio/ogg"},
        {"", "audio/wav"},           {"trailing.", "audio/wav"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(sample_media_type(name), type) << name;
}

TEST(KeyboardSample, UrlHoldsTheStoredBytesInStandardBase64) {
    TestApp t;
    // The cases cover zero, one and two padding characters, plus bytes above 0x7f and a zero byte,
    // where errors in the '/' character or in byte signedness would show.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\x00\x3e\x3f"s, "//4APj8="},
    };
    for (const auto& [bytes, encoded] : cases) {
        write_text(t.dir / keyboard_sample_name, bytes);
        // The media type comes from the given name, not from the stored bytes, so every case gets
        // audio/mpeg.
        EXPECT_EQ(keyboard_sample_url(t.dir, "Click.MP3"), "data:audio/mpeg;base64," + encoded);
    }
}

TEST(KeyboardSample, AMissingSampleGivesNoUrlAndAnEmptyKeyboardLine) {
    Prefs prefs;
    prefs.keyboard = "mine.wav";
    TestApp t(prefs);
    EXPECT_EQ(keyboard_sample_url(t.dir, "mine.wav"), std::nullopt);
    std::string script = cat_start_script(t.app);
    // With no stored sample, the load handler is empty.
    EXPECT_TRUE(script.ends_with("addEventListener('load', () => {  });")) << script;
    // The player is there all the same, for a set chosen later.
    EXPECT_NE(script.find(keyboard_player_script()), std::string::npos);
}

// The own sample, up to 11 MB of text, is never part of the start script, which every save
// writes anew: the page gets it by one call of its own, which waits for the page to be ready.
TEST(KeyboardSample, TheOwnSampleReachesThePageByACallNotByTheStartScript) {
    PickApp t;
    {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.prefs.keyboard = "mine.wav";
    }
    // No stored file yet, so give_own_sample makes no eval.
    give_own_sample(t.app);
    EXPECT_TRUE(t.shell.evals.empty()) << "no stored sample, no call";

    write_text(t.dir / keyboard_sample_name, "RIFF");
    give_own_sample(t.app);
    EXPECT_EQ(t.shell.evals, (std::vector<std::pair<std::string, std::string>>{
                                 {"cat", "__kb.load([\"data:audio/wav;base64,UklGRg==\"])"}}));
    // A save rewrites the start script; the script must hold the saved value but no data URL.
    handle_wt(t.app, {{"type", "save"}, {"key", "wt-cycle"}, {"value", "1"}}, "cat");
    const std::string& script = t.shell.find("cat")->look.init_script;
    EXPECT_NE(script.find("\"wt-cycle\":\"1\""), std::string::npos);
    EXPECT_EQ(script.find("data:audio"), std::string::npos);
    EXPECT_TRUE(script.ends_with("addEventListener('load', () => {  });"));

    // A built-in set stays the start script's one short call.
    t.shell.evals.clear();
    {
        std::lock_guard lock(t.app.shared->host_lock);
        // A "builtin:" setting selects a preset. The start script calls __kb.preset with the part
        // after the prefix, and give_own_sample sends nothing.
        t.app.shared->host.prefs.keyboard = "builtin:soft";
    }
    give_own_sample(t.app);
    EXPECT_TRUE(t.shell.evals.empty());
    EXPECT_TRUE(cat_start_script(t.app).ends_with(
        "addEventListener('load', () => { __kb.preset(\"soft\") });"));
}

TEST(KeyboardSample, LooksLikeAudioByItsFirstBytes) {
    // The leading signature decides. A RIFF header with another form type, markup, empty input and
    // an image header are all refused.
    const std::pair<std::string, bool> cases[] = {
        {"RIFF\0\0\0\0WAVEfmt "s, true},
        {"RIFF\0\0\0\0WEBPVP8 "s, false},
        {"ID3\x04", true},
        {"fLaC\0", true},
        {"OggS\0\x02", true},
        {"\0\0\0\x20"
         "ftypM4A "s,
         true},
        {"\xff\xfb\x90\x64", true},
        {"\xff\xf1\x50\x80", true},
        {"\xff\xe0", false},
        {"<html>", false},
        {"", false},
        {"\x89PNG\r\n", false},
    };
    for (const auto& [bytes, audio] : cases)
        EXPECT_EQ(looks_like_audio(bytes), audio) << testing::PrintToString(bytes);
}

TEST(KeyboardSample, ExactlyEightMiBIsStoredAndOneByteMoreIsRefused) {
    TestApp t;
    const fs::path src = t.dir.string() + "-src";
    // Exactly the limit is accepted. One byte more is refused, and the earlier stored copy keeps
    // its size.
    write_text(src, wav_of_size(keyboard_sample_limit));
    EXPECT_EQ(store_keyboard_sample(src, t.dir), std::nullopt);
    EXPECT_EQ(fs::file_size(t.dir / keyboard_sample_name), keyboard_sample_limit);

    write_text(src, wav_of_size(keyboard_sample_limit + 1));
    EXPECT_NE(store_keyboard_sample(src, t.dir), std::nullopt);
    EXPECT_EQ(fs::file_size(t.dir / keyboard_sample_name), keyboard_sample_limit);
    // A refused copy leaves no temporary file behind.
    for (const auto& entry : fs::directory_iterator(t.dir))
        EXPECT_FALSE(is_temporary_name(entry.path().filename().string())) << entry.path();
    fs::remove(src);
}

TEST(KeyboardSample, OnlyARegularFileIsCopied) {
    TestApp t;
    fs::create_directories(t.dir);
    write_text(t.dir / keyboard_sample_name, "RIFF-old");
    const fs::path fifo = t.dir / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No writer ever opens the FIFO: a copy that waited for one would never return.
    EXPECT_NE(store_keyboard_sample(fifo, t.dir), std::nullopt);
    // A folder and a missing path are refused too.
    EXPECT_NE(store_keyboard_sample(t.dir, t.dir), std::nullopt); // a folder
    EXPECT_NE(store_keyboard_sample(t.dir / "none.wav", t.dir), std::nullopt);
    write_text(t.dir / "page.wav", "<html>not a sound</html>");
    EXPECT_NE(store_keyboard_sample(t.dir / "page.wav", t.dir), std::nullopt);
    // After every refusal, the earlier sample is still there unchanged.
    EXPECT_EQ(read_text(t.dir / keyboard_sample_name), "RIFF-old");
}

TEST(KeyboardSample, TheDataFolderIsMadeWhenMissing) {
    TestApp t;
    const fs::path src = t.dir.string() + "-one.wav";
    write_text(src, wav_of_size(100));
    fs::path deeper = t.dir / "a" / "b";
    // The missing parent folders a and b are created.
    EXPECT_EQ(store_keyboard_sample(src, deeper), std::nullopt);
    EXPECT_EQ(read_text(deeper / keyboard_sample_name), wav_of_size(100));
    fs::remove(src);
}

TEST(PickKeyboardSound, TheDialogOffersAudioFiles) {
    PickApp t;
    pick_keyboard_sound(t.app);
    ASSERT_EQ(t.shell.file_choices.size(), 1u);
    EXPECT_EQ(t.shell.file_choices[0],
              (shell::FileChoice{"Choose a keyboard sound",
                                 "Audio",
                                 {"wav", "mp3", "m4a", "aac", "ogg", "flac"},
                                 "panel"}));
}

TEST(PickKeyboardSound, CancellingChangesNothingAndSaysNothing) {
    PickApp t;
    // nullopt from the chooser stands for a cancelled dialog.
    t.shell.chosen = std::nullopt;
    pick_keyboard_sound(t.app);
    EXPECT_EQ(t.keyboard(), std::nullopt);
    EXPECT_TRUE(t.shell.messages.empty());
    EXPECT_TRUE(t.shell.evals.empty());
    EXPECT_FALSE(fs::exists(t.dir / keyboard_sample_name));
}

TEST(PickKeyboardSound, AChosenFileIsStoredNamedSavedAndPlayedOnce) {
    PickApp t;
    std::string bytes = "ID3\x03 some mp3";
    t.pick("Click.MP3", bytes);
    pick_keyboard_sound(t.app);
    EXPECT_EQ(t.keyboard(), "Click.MP3");
    EXPECT_EQ(t.stored(), bytes);
    ASSERT_EQ(t.shell.evals.size(), 1u);
    EXPECT_EQ(t.shell.evals[0].first, "cat");
    // A pick previews: the sample is loaded, then played once.
    EXPECT_EQ(t.shell.evals[0].second, "__kb.load([\"" + *keyboard_sample_url(t.dir, "Click.MP3") +
                                           "\"]).then(() => __kb.play())");
    EXPECT_TRUE(t.shell.evals[0].second.starts_with("__kb.load([\"data:audio/mpeg;base64,"));
    EXPECT_TRUE(t.shell.messages.empty());
    // flush_prefs writes the in-memory prefs, so that load_prefs sees the name on disk.
    flush_prefs(*t.app.shared);
    EXPECT_EQ(load_prefs(t.dir).keyboard, "Click.MP3");
}

TEST(PickKeyboardSound, AFileThatCannotBeUsedShowsTheMessageAndKeepsThePreviousChoice) {
    // Each refusal says why: a file that is not audio is not called too big.
    struct Case {
        std::string name;
        std::string bytes;
        std::string message;
    };
    // Each message matches its reason: over the limit, not audio by content even though named
    // .wav, or a folder that cannot be read.
    const Case cases[] = {
        {"big.wav", wav_of_size(keyboard_sample_limit + 1),
         "That file couldn\u2019t be used. Pick an audio file under 8 MB."},
        {"notes.txt.wav", "just some words",
         "That file isn\u2019t a sound Quillory can play. Pick a WAV, MP3, M4A, AAC, Ogg or FLAC "
         "file."},
        {"folder.wav", "", "That file couldn\u2019t be read. Pick another audio file."},
    };
    for (const Case& c : cases) {
        PickApp t;
        {
            std::lock_guard lock(t.app.shared->host_lock);
            t.app.shared->host.prefs.keyboard = "old.wav";
        }
        write_text(t.dir / keyboard_sample_name, "RIFF-old");
        if (c.bytes.empty()) { // a folder, which has nothing to read
            fs::create_directories(t.picks / c.name);
            t.shell.chosen = (t.picks / c.name).string();
        } else {
            t.pick(c.name, c.bytes);
        }
        pick_keyboard_sound(t.app);
        EXPECT_EQ(t.keyboard(), "old.wav") << c.name;
        EXPECT_EQ(t.stored(), "RIFF-old") << c.name;
        EXPECT_EQ(t.shell.messages, std::vector<std::string>{c.message}) << c.name;
        // Each refusal message has the title "Quillory" and belongs to the panel.
        EXPECT_EQ(t.shell.message_titles, std::vector<std::string>{"Quillory"});
        EXPECT_EQ(t.shell.message_owners, std::vector<std::string>{"panel"});
        EXPECT_TRUE(t.shell.evals.empty());
    }
}

TEST(PickKeyboardSound, WithoutTheCatWindowTheChoiceIsStillKept) {
    PickApp t;
    // With the cat window closed there is no eval, yet the file is still stored and named.
    t.shell.close_window("cat");
    t.pick("tap.ogg", "OggS tap");
    pick_keyboard_sound(t.app);
    EXPECT_EQ(t.keyboard(), "tap.ogg");
    EXPECT_TRUE(t.shell.evals.empty());
}

// A file whose name begins as a preset's setting does is still the user's own sample: listed as
// such in the panel's model, no preset ticked, and handed to the cat page as a sample when it
// starts, not loaded as a preset by its start script.
TEST(PickKeyboardSound, AFileNamedLikeAPresetStaysTheUsersOwnSample) {
    PickApp t;
    t.pick("builtin:soft.wav", wav_of_size(100));
    pick_keyboard_sound(t.app);
    // A name that starts like a preset setting is stored with a "./" prefix, so it no longer reads
    // as a preset. own_sample_setting leaves other names as they are.
    EXPECT_EQ(t.keyboard(), "./builtin:soft.wav");
    HostState host;
    host.prefs.keyboard = t.keyboard();
    std::vector<MenuEntry> model = menu_model(host, false);
    // The entry at index 21 is taken as the sound list: five preset entries, then the own sample
    // at index 5, seven entries in all.
    const std::vector<MenuEntry>& sounds = model[21].children;
    ASSERT_EQ(sounds.size(), 7u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_FALSE(sounds[i].on) << sounds[i].label;
    EXPECT_EQ(sounds[5].label, "./builtin:soft.wav");
    EXPECT_TRUE(sounds[5].on);
    EXPECT_TRUE(cat_start_script(t.app).ends_with("addEventListener('load', () => {  });"));
    t.shell.evals.clear();
    give_own_sample(t.app);
    ASSERT_EQ(t.shell.evals.size(), 1u);
    EXPECT_EQ(t.shell.evals[0].second,
              "__kb.load([\"" + *keyboard_sample_url(t.dir, *t.keyboard()) + "\"])");
    // Any other name is kept as it is.
    EXPECT_EQ(own_sample_setting("Classic"), "Classic");
    EXPECT_EQ(own_sample_setting("my builtin:x.wav"), "my builtin:x.wav");
}

// Two file choosers confirmed together: each copy goes through a temporary of its own and the
// later choice wins whole: the stored sample, the name in `keyboard` and the last preview are
// all of the same file, and neither is refused.
TEST(PickKeyboardSound, TwoChoicesConfirmedTogetherLeaveTheLaterOneWhole) {
    PickApp t;
    std::map<std::string, std::string> files = {
        {"one.wav", wav_of_size(1024 * 1024) + "one"},
        {"two.wav", wav_of_size(1024 * 1024) + "two"},
    };
    for (const auto& [name, bytes] : files)
        write_text(t.picks / name, bytes);
    // `asked` alternates one.wav and two.wav between the two callers. The barrier makes both
    // choosers return together, so the two copies overlap.
    std::atomic<int> asked = 0;
    std::barrier confirmed(2);
    t.shell.on_choose_file = [&](const shell::FileChoice&) -> std::optional<std::string> {
        std::string name = asked++ % 2 == 0 ? "one.wav" : "two.wav";
        confirmed.arrive_and_wait();
        return (t.picks / name).string();
    };
    // Thirty rounds give the overlap many chances to go wrong.
    for (int round = 0; round < 30; ++round) {
        std::thread first([&] { pick_keyboard_sound(t.app); });
        std::thread second([&] { pick_keyboard_sound(t.app); });
        first.join();
        second.join();
        ASSERT_TRUE(t.shell.messages.empty()) << "round " << round << ": a choice was refused";
        std::optional<std::string> name = t.keyboard();
        ASSERT_TRUE(name && files.count(*name)) << "round " << round;
        // Whichever name won, the stored bytes must be that file's. One file's bytes under the
        // other's name would fail here.
        ASSERT_EQ(t.stored(), files[*name]) << "round " << round << ": the sample is not " << *name;
        ASSERT_FALSE(t.shell.evals.empty());
        ASSERT_EQ(t.shell.evals.back().second, "__kb.load([\"" +
                                                   *keyboard_sample_url(t.dir, *name) +
                                                   "\"]).then(() => __kb.play())")
            << "round " << round << ": the last preview is not " << *name;
    }
    flush_prefs(*t.app.shared);
    // After all rounds, no temporary file is left in the data folder.
    for (const auto& entry : fs::directory_iterator(t.dir))
        EXPECT_FALSE(is_temporary_name(entry.path().filename().string())) << entry.path();
}
