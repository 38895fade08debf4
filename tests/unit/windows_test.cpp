/*
 * Checks the cat window's start script as plain text and the window table's fixed looks. The
 * script is read as a store literal after a fixed prefix, then the bridge script, the player text
 * and a load hook. injected_store and load_hook each cut out one of these parts so that a test can
 * check it on its own.
 */
#include "core/bridge.h"
#include "core/windows.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// injected_store requires the script to begin with exactly this text, at position 0.
const std::string store_prefix = "window.__WT_DESKTOP = true; window.__WT_STORE = ";

// The store object as the page will evaluate it: the text between the prefix and the first ";\n".
json injected_store(const std::string& script) {
    EXPECT_EQ(script.rfind(store_prefix, 0), 0u);
    // The first ";\n" after the prefix ends the store. An unescaped line break inside a stored
    // value would end the literal early, which is why the next check exists.
    auto end = script.find(";\n", store_prefix.size());
    std::string literal = script.substr(store_prefix.size(), end - store_prefix.size());
    EXPECT_EQ(literal.find('\n'), std::string::npos) << "a raw line break would end the statement";
    return json::parse(literal);
}

std::string load_hook(const std::string& script) {
    // rfind takes the last match, so the same text inside the bridge or player code is not picked
    // up; the hook runs to the script's end.
    auto start = script.rfind("addEventListener('load', () => { ");
    EXPECT_NE(start, std::string::npos);
    return script.substr(start);
}

} // namespace

TEST(CatInitScript, StoredTextsWithQuotesAndLineBreaksReachThePageUnchanged) {
    std::map<std::string, json> store{
        {"wt-settings", R"({"coat":"tabby","note":"a \"quoted\" word\nand 'another' </script>"})"},
        {"wt-cycle", "3"},
        {"numeric", 42},
        {"unicode", "caf\u00e9 \u2028 line separator"},
    };
    // Quotes, a closing script tag and U+2028 must all come back as equal values after the page
    // parses the literal.
    std::string script = cat_init_script(store, std::nullopt, "/*player*/");
    json injected = injected_store(script);
    ASSERT_TRUE(injected.is_object());
    EXPECT_EQ(injected.size(), store.size());
    for (const auto& [key, value] : store)
        EXPECT_EQ(injected.at(key), value) << key;
}

TEST(CatInitScript, IsStoreThenBridgeThenPlayerThenLoadHookInThatOrder) {
    std::string script = cat_init_script({}, std::nullopt, "/*player*/");
    EXPECT_EQ(injected_store(script), json::object());
    // With an empty store and no keyboard, the hook's body is empty, leaving two spaces between
    // its braces.
    std::string expected_tail =
        ";\n" + bridge_script() + "\n/*player*/\naddEventListener('load', () => {  });";
    ASSERT_GE(script.size(), expected_tail.size());
    EXPECT_EQ(script.substr(script.size() - expected_tail.size()), expected_tail);
}

// A built-in set is one short call in the start script; the user's own sample, up to 11 MB of
// text, is never part of it (the host hands it over by a call of its own).
TEST(CatInitScript, KeyboardLineLoadsTheBuiltInSetTheSettingNames) {
    // Only text that starts with "builtin:" gives a preset call, with the rest escaped inside
    // quotes: "builtin:crisp" gives __kb.preset("crisp"). "./builtin:soft.wav" gives nothing
    // because the prefix is not at the start.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, ""},
        {"builtin:", R"(__kb.preset(""))"},
        {"builtin:crisp", R"(__kb.preset("crisp"))"},
        {"builtin:a\"b", R"(__kb.preset("a\"b"))"},
        {"my clicks.wav", ""},
        {"./builtin:soft.wav", ""},
    };
    for (const auto& [keyboard, line] : cases) {
        std::string script = cat_init_script({}, keyboard, "");
        EXPECT_EQ(load_hook(script), "addEventListener('load', () => { " + line + " });")
            << keyboard.value_or("null");
    }
}

TEST(WindowTable, CatAndFramedWindowsHaveTheirLook) {
    shell::WindowSpec cat = cat_window("init");
    EXPECT_EQ(cat.label, "cat");
    EXPECT_EQ(cat.page, "index.html");
    EXPECT_EQ(cat.title, "Quillory");
    EXPECT_EQ(cat.init_script, "init");
    EXPECT_EQ(cat.width, 240);
    EXPECT_EQ(cat.height, 236);
    EXPECT_FALSE(cat.visible);
    EXPECT_TRUE(cat.transparent);
    EXPECT_FALSE(cat.decorated);
    EXPECT_FALSE(cat.shadow);
    EXPECT_TRUE(cat.always_on_top);
    EXPECT_TRUE(cat.skip_taskbar);
    EXPECT_FALSE(cat.resizable);

    shell::WindowSpec panel = framed_window("panel", "panel.html", 780, 540);
    EXPECT_EQ(panel.title, "Quillory");
    EXPECT_EQ(panel.init_script, bridge_script());
    EXPECT_TRUE(panel.visible);
    EXPECT_TRUE(panel.decorated);
    EXPECT_TRUE(panel.centered);
    EXPECT_FALSE(panel.resizable);
    EXPECT_FALSE(panel.maximizable);
    EXPECT_FALSE(panel.always_on_top);
    EXPECT_FALSE(panel.skip_taskbar);
}
