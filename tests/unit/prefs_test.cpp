/*
 * Tests the settings record in memory and on disk. parse_prefs either accepts a whole file as one
 * strict JSON object with every known key of the right type, or yields nothing; format_prefs
 * writes all eleven keys in a fixed order with store keys sorted by byte, and its output parses
 * back to the same record. load_prefs and write_prefs_file then tie these to a folder, keeping
 * unparsable files aside and leaving the old file intact when a save fails. The last tests check
 * the strict JSON helpers those readers build on: whole-number readers, and a parser that rejects
 * repeated keys and over-deep nesting.
 */
#include "core/prefs.h"
#include "shell/json_depth.h"
#include "text_file.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Text is a std::string so that cases built with an explicit length keep their embedded NUL bytes;
// for example, the 19 characters of {"onboarded": true} plus a NUL make a length of 20.
struct RejectCase {
    const char* name;
    std::string text;
};

// Any one fault rejects the whole file; no field is taken from it, as the case with valid keys
// before a bad goal shows.
TEST(PrefsParse, RefusesEveryInvalidFileWhole) {
    const RejectCase cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF{}"},
        {"byte-order mark before valid keys", "\xEF\xBB\xBF{\"onboarded\": true}"},
        {"duplicate top-level key", R"({"onboarded": true, "onboarded": true})"},
        {"duplicate unknown key", R"({"later": 1, "later": 1})"},
        {"duplicate store key", R"({"store": {"wt-today": "1", "wt-today": "2"}})"},
        {"duplicate key inside a store value", R"({"store": {"k": [{"a": 1, "a": 2}]}})"},
        {"fractional goal", R"({"goal": 4.0})"},
        {"exponent goal", R"({"goal": 1e2})"},
        {"goal beyond 64 bits", R"({"goal": 9223372036854775808})"},
        {"negative swats", R"({"swats": -1})"},
        {"swats beyond 32 bits", R"({"swats": 4294967296})"},
        {"null swats", R"({"swats": null})"},
        {"null cat_hidden", R"({"cat_hidden": null})"},
        {"null onboarded", R"({"onboarded": null})"},
        {"text for a boolean", R"({"cat_hidden": "true"})"},
        {"number for a boolean", R"({"onboarded": 1})"},
        {"text for swat_on", R"({"swat_on": "yes"})"},
        {"three coordinates", R"({"cat_pos": [10, 20, 30]})"},
        {"one coordinate", R"({"cat_pos": [10]})"},
        {"coordinate beyond 32 bits", R"({"cat_pos": [10, 2147483648]})"},
        {"fractional coordinate", R"({"cat_pos": [1.5, 2]})"},
        {"position as object", R"({"cat_pos": {"x": 1, "y": 2}})"},
        {"scale of 0", R"({"cat_scale": 0})"},
        {"negative scale", R"({"cat_scale": -2})"},
        {"scale as text", R"({"cat_scale": "2"})"},
        {"number in sites", R"({"sites": ["a.com", 1]})"},
        {"sites as text", R"({"sites": "a.com"})"},
        {"number for swat_style", R"({"swat_style": 2})"},
        {"number for keyboard", R"({"keyboard": 5})"},
        {"null store", R"({"store": null})"},
        {"store as array", R"({"store": []})"},
        {"valid keys before a bad one", R"({"onboarded": true, "goal": 4.5})"},
        {"garbage after the closing brace", "{} x"},
        {"second document", "{}{}"},
        {"comment", "/* hi */ {}"},
        {"top-level array", "[]"},
        {"empty file", ""},
        {"only white space", " \n"},
        {"invalid UTF-8 in a text", "{\"keyboard\": \"\xC3\x28\"}"},
        {"NUL byte and garbage after the closing brace", std::string("{}\0garbage", 10)},
        {"NUL byte after the closing brace", std::string("{\"onboarded\": true}\0", 20)},
        {"NUL byte inside a text", std::string("{\"keyboard\": \"a\0b\"}", 19)},
        {"nesting too deep",
         "{\"store\": {\"k\": " + std::string(300, '[') + std::string(300, ']') + "}}"},
    };
    // A rejected file yields nullopt; the file tests below then expect load_prefs to fall back to
    // the defaults.
    for (const auto& c : cases)
        EXPECT_FALSE(parse_prefs(c.text).has_value()) << c.name;
}

struct AcceptCase {
    const char* name;
    std::string text;
    Prefs expected;
};

// The auto parameter makes this a function template, so each case can pass its own lambda that
// edits a default Prefs.
Prefs with(auto change) {
    Prefs prefs;
    change(prefs);
    return prefs;
}

// A null is accepted for the optional keys and leaves them unset, while null cat_hidden, onboarded
// or swats is rejected above; unknown keys are skipped, nesting and all.
TEST(PrefsParse, ReadsValidFiles) {
    const AcceptCase cases[] = {
        {"empty object", "{}", Prefs{}},
        {"white space around", " \t\r\n{}\n\t\r ", Prefs{}},
        {"all null",
         R"({"cat_pos": null, "cat_scale": null, "goal": null, "swat_on": null, "swat_style": null,
                        "sites": null, "keyboard": null})",
         Prefs{}},
        {"unknown key skipped", R"({"later": {"deep": [1, 2]}, "onboarded": true})",
         with([](Prefs& p) { p.onboarded = true; })},
        {"goal min", R"({"goal": -9223372036854775808})",
         with([](Prefs& p) { p.goal = INT64_MIN; })},
        {"goal max", R"({"goal": 9223372036854775807})",
         with([](Prefs& p) { p.goal = INT64_MAX; })},
        {"swats max", R"({"swats": 4294967295})", with([](Prefs& p) { p.swats = 4294967295u; })},
        {"position extremes", R"({"cat_pos": [-2147483648, 2147483647]})", with([](Prefs& p) {
             p.cat_pos = std::array<int32_t, 2>{INT32_MIN, INT32_MAX};
         })},
        {"whole and fractional scales", R"({"cat_pos": [1, 2], "cat_scale": 1.25})",
         with([](Prefs& p) {
             p.cat_pos = std::array<int32_t, 2>{1, 2};
             p.cat_scale = 1.25;
         })},
        {"empty sites kept apart from null", R"({"sites": []})",
         with([](Prefs& p) { p.sites = std::vector<std::string>{}; })},
        {"any style text", R"({"swat_style": "fierce", "swat_on": false})", with([](Prefs& p) {
             p.swat_style = "fierce";
             p.swat_on = false;
         })},
        {"store values of any type", R"({"store": {"n": 42, "s": "{\"a\":1}", "o": {"x": null}}})",
         with([](Prefs& p) {
             p.store = {{"n", 42}, {"s", "{\"a\":1}"}, {"o", json{{"x", nullptr}}}};
         })},
    };
    for (const auto& c : cases) {
        std::optional<Prefs> parsed = parse_prefs(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.name;
        EXPECT_EQ(*parsed, c.expected) << c.name;
    }
}

// Store, cat_hidden, onboarded and swats are always written with values, and the optional keys
// appear as null; the key order is fixed, not alphabetical.
TEST(PrefsFormat, DefaultsListAllElevenKeysWithNulls) {
    EXPECT_EQ(format_prefs(Prefs{}), R"({
  "store": {},
  "cat_hidden": false,
  "cat_pos": null,
  "cat_scale": null,
  "goal": null,
  "onboarded": false,
  "swat_on": null,
  "swat_style": null,
  "sites": null,
  "swats": 0,
  "keyboard": null
})");
}

// A record with every field set, store values of several JSON kinds, and text with multi-byte
// UTF-8 and a tab, used for the byte-exact format and the round trips.
Prefs full_fixture() {
    Prefs prefs;
    prefs.store["wt-today"] = R"({"date":"2024-05-01","n":3})";
    prefs.store["wt-cycle"] = 2;
    prefs.store["Zeta"] = json{{"list", json::array()}, {"map", json::object()}, {"v", {1, 2.5}}};
    prefs.store["wt-settings"] = "caf\xC3\xA9 \xE2\x80\x94 tab\tend";
    prefs.cat_hidden = true;
    prefs.cat_pos = std::array<int32_t, 2>{-40, 1200};
    prefs.cat_scale = 2;
    prefs.goal = 6;
    prefs.onboarded = true;
    prefs.swat_on = false;
    prefs.swat_style = "gentle";
    prefs.sites = std::vector<std::string>{"youtube.com", "reddit.com"};
    prefs.swats = 17;
    prefs.keyboard = "builtin:cream";
    return prefs;
}

// cat_scale was set from the integer 2 but is written as 2.0, so it is stored as a floating-point
// number; a nested store string is written escaped, as text.
TEST(PrefsFormat, FullRecordIsWrittenByteExact) {
    // Store keys by byte ("Z" before "w"); text in UTF-8, not \u escapes.
    const std::string expected =
        "{\n"
        "  \"store\": {\n"
        "    \"Zeta\": {\n"
        "      \"list\": [],\n"
        "      \"map\": {},\n"
        "      \"v\": [\n"
        "        1,\n"
        "        2.5\n"
        "      ]\n"
        "    },\n"
        "    \"wt-cycle\": 2,\n"
        "    \"wt-settings\": \"caf\xC3\xA9 \xE2\x80\x94 tab\\tend\",\n"
        "    \"wt-today\": \"{\\\"date\\\":\\\"2024-05-01\\\",\\\"n\\\":3}\"\n"
        "  },\n"
        "  \"cat_hidden\": true,\n"
        "  \"cat_pos\": [\n"
        "    -40,\n"
        "    1200\n"
        "  ],\n"
        "  \"cat_scale\": 2.0,\n"
        "  \"goal\": 6,\n"
        "  \"onboarded\": true,\n"
        "  \"swat_on\": false,\n"
        "  \"swat_style\": \"gentle\",\n"
        "  \"sites\": [\n"
        "    \"youtube.com\",\n"
        "    \"reddit.com\"\n"
        "  ],\n"
        "  \"swats\": 17,\n"
        "  \"keyboard\": \"builtin:cream\"\n"
        "}";
    EXPECT_EQ(format_prefs(full_fixture()), expected);
    EXPECT_EQ(parse_prefs(expected), full_fixture());
}

// An empty site list must stay distinct from no list: it is written as [] rather than null and
// parses back as an empty vector.
TEST(PrefsFormat, EmptySitesStayAnEmptyArray) {
    Prefs prefs;
    prefs.sites = std::vector<std::string>{};
    std::string text = format_prefs(prefs);
    EXPECT_NE(text.find("\"sites\": [],"), std::string::npos) << text;
    EXPECT_EQ(parse_prefs(text), prefs);
}

// Formatting invalid UTF-8 must not throw: each bad sequence is replaced, and the following "(" is
// kept, so the output still parses.
TEST(PrefsFormat, InvalidUtf8IsReplacedNotThrown) {
    Prefs prefs;
    prefs.store["bad\xFF"] = "x\xC3(";
    prefs.keyboard = "k\xFE";
    std::string text;
    ASSERT_NO_THROW(text = format_prefs(prefs));
    EXPECT_NE(text.find("\"bad\xEF\xBF\xBD\": \"x\xEF\xBF\xBD(\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"keyboard\": \"k\xEF\xBF\xBD\""), std::string::npos) << text;
    EXPECT_TRUE(parse_prefs(text).has_value());
}

// TearDown first gives the owner full rights again, because one test makes the folder read-only
// and remove_all would otherwise fail to empty it.
class PrefsFile : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path settings() const { return dir / "settings.json"; }
    fs::path invalid() const { return dir / "settings.json.invalid"; }
    fs::path dir;
};

// A missing folder, even a nested one, gives the defaults and creates nothing.
TEST_F(PrefsFile, NoFileGivesDefaultsAndKeepsNothingAside) {
    EXPECT_EQ(load_prefs(dir), Prefs{});
    EXPECT_EQ(load_prefs(dir / "missing" / "deeper"), Prefs{});
    EXPECT_FALSE(fs::exists(invalid()));
}

// A folder at settings.json cannot be read, so it is renamed to settings.json.invalid and the name
// is left free.
TEST_F(PrefsFile, UnreadableFileGivesDefaultsAndIsKeptAside) {
    fs::create_directory(settings());
    EXPECT_EQ(load_prefs(dir), Prefs{});
    EXPECT_TRUE(fs::is_directory(invalid()));
    EXPECT_FALSE(fs::exists(settings()));
}

TEST_F(PrefsFile, ValidFileLoadsWithoutCopy) {
    write_text(settings(), format_prefs(full_fixture()));
    EXPECT_EQ(load_prefs(dir), full_fixture());
    EXPECT_FALSE(fs::exists(invalid()));
}

TEST_F(PrefsFile, InvalidFileIsKeptAsideAndDefaultsReturned) {
    const std::string cases[] = {
        "{\"onboarded\": true,}",
        "\xEF\xBB\xBF{\"onboarded\": true}",
        R"({"store": {"wt-history": "[1]", "wt-history": "[2]"}})",
        R"({"goal": 4.0})",
    };
    for (const auto& text : cases) {
        // An older copy is written first to show that it is replaced by the new unreadable text,
        // and that the copy goes through no settings.json.invalid.tmp left behind.
        write_text(invalid(), "an older copy");
        write_text(settings(), text);
        EXPECT_EQ(load_prefs(dir), Prefs{}) << text;
        EXPECT_EQ(read_text(invalid()), text);
        EXPECT_EQ(read_text(settings()), text) << "the file itself stays until a save";
        EXPECT_FALSE(fs::exists(dir / "settings.json.invalid.tmp"));
    }
}

TEST_F(PrefsFile, SaveThenLoadRoundTripsAndLeavesNoTemporary) {
    write_prefs_file(dir, full_fixture());
    EXPECT_EQ(read_text(settings()), format_prefs(full_fixture()));
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    EXPECT_EQ(load_prefs(dir), full_fixture());
}

// Unknown keys do not survive a save, while a numeric store value stays a number and is not turned
// into text.
TEST_F(PrefsFile, UnknownKeyIsDroppedOnSaveAndNumericStoreValueKept) {
    write_text(settings(), R"({"later": true, "store": {"wt-cycle": 3}, "swats": 2})");
    Prefs loaded = load_prefs(dir);
    EXPECT_EQ(loaded.store.at("wt-cycle"), json(3));
    write_prefs_file(dir, loaded);
    std::string saved = read_text(settings());
    EXPECT_EQ(saved.find("later"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"wt-cycle\": 3\n"), std::string::npos) << saved;
}

TEST_F(PrefsFile, SaveCreatesMissingParentFolders) {
    fs::path nested = dir / "a" / "b" / "app.quillory.windows";
    write_prefs_file(nested, full_fixture());
    EXPECT_EQ(load_prefs(nested), full_fixture());
}

TEST_F(PrefsFile, FailedWriteLeavesTheOldFileIntact) {
    const std::string old_text = format_prefs(Prefs{});
    write_text(settings(), old_text);
    // A file size limit below the new text makes the write fail, even for root.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto saved_signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::optional<std::string> failure = write_prefs_file(dir, full_fixture());
    // Limit and signal are restored before any ASSERT, since a failed ASSERT returns at once and
    // would leave later tests under the small limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_signal);
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find(std::strerror(EFBIG)), std::string::npos) << *failure;
    EXPECT_EQ(read_text(settings()), old_text);
    // The failed save leaves settings.json as the only entry: its temporary is removed as well.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "settings.json") << "nothing else is left";
}

TEST_F(PrefsFile, ReadOnlyFolderLeavesTheOldFileIntact) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    const std::string old_text = format_prefs(full_fixture());
    write_text(settings(), old_text);
    // With write permission gone from the folder, no temporary can be created there, so the save
    // fails and the old text stays.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    write_prefs_file(dir, Prefs{});
    EXPECT_EQ(read_text(settings()), old_text);
}

TEST_F(PrefsFile, FolderUnderARegularFileIsIgnoredQuietly) {
    write_text(dir / "plain", "not a folder");
    fs::path impossible = dir / "plain" / "app";
    // A regular file where a parent folder should be makes both the save and the load fail;
    // neither throws, and the load gives the defaults.
    EXPECT_NO_THROW(write_prefs_file(impossible, full_fixture()));
    EXPECT_EQ(read_text(dir / "plain"), "not a folder");
    EXPECT_EQ(load_prefs(impossible), Prefs{});
}

} // namespace

// Only JSON integers that fit the target type are read: 4.0 and 1e2 are refused even though their
// values are whole, as are quoted numbers and booleans; 4294967296 fits int64 but not uint32.
TEST(StrictJson, IntegerReadersTakeWholeNumbersInRangeOnly) {
    struct Case {
        const char* text;
        std::optional<int64_t> as_int64;
        std::optional<uint32_t> as_uint32;
    };
    const Case cases[] = {
        {"0", 0, 0u},
        {"4294967295", 4294967295, 4294967295u},
        {"4294967296", 4294967296, std::nullopt},
        {"-1", -1, std::nullopt},
        {"9223372036854775807", INT64_MAX, std::nullopt},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"-9223372036854775808", INT64_MIN, std::nullopt},
        {"4.0", std::nullopt, std::nullopt},
        {"1e2", std::nullopt, std::nullopt},
        {"\"5\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
    };
    // Both targets start at 7, and a value is compared only when its reader returns true.
    for (const Case& c : cases) {
        nlohmann::json value = nlohmann::json::parse(c.text);
        int64_t wide = 7;
        uint32_t narrow = 7;
        bool read_wide = read_int64(value, wide);
        bool read_narrow = read_uint32(value, narrow);
        EXPECT_EQ(read_wide ? std::optional<int64_t>(wide) : std::nullopt, c.as_int64) << c.text;
        EXPECT_EQ(read_narrow ? std::optional<uint32_t>(narrow) : std::nullopt, c.as_uint32)
            << c.text;
    }
}

// A repeated key is refused at any depth, while the same key in different objects is fine;
// max_json_depth nested arrays parse, and one more level is discarded.
TEST(StrictJson, RefusesRepeatedKeysAndTooDeepNesting) {
    EXPECT_EQ(parse_strict(R"({"a": 1, "b": {"a": 2}})"),
              nlohmann::json({{"a", 1}, {"b", {{"a", 2}}}}));
    EXPECT_TRUE(parse_strict(R"({"a": 1, "a": 1})").is_discarded());
    EXPECT_TRUE(parse_strict(R"([{"x": {"k": 1, "k": 2}}])").is_discarded());
    EXPECT_TRUE(parse_strict("{").is_discarded());
    std::string deepest =
        std::string(shell::max_json_depth, '[') + "1" + std::string(shell::max_json_depth, ']');
    EXPECT_FALSE(parse_strict(deepest).is_discarded());
    EXPECT_TRUE(parse_strict("[" + deepest + "]").is_discarded());
}
