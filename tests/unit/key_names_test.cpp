/*
 * Checks key_name, which maps a numeric key code to an optional key name. The checks are single
 * codes, including codes that share a name and codes that get none, and a scan of codes 0 to 767
 * that must yield exactly the expected set of names. A last check confirms that the letter and
 * digit rows are runs of consecutive codes.
 */
#include "main/key_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(KeyNames, SingleKeys) {
    struct Case {
        int code;
        std::optional<std::string_view> name;
    };
    // Some codes share a name with another key (97 and 29, 96 and 28). Keys the table leaves out,
    // and the values 0, -1 and 767, give nullopt.
    const Case cases[] = {
        {30, "KeyA"},          {16, "KeyQ"},        {50, "KeyM"},
        {11, "Digit0"},        {2, "Digit1"},       {82, "Numpad0"},
        {71, "Numpad7"},       {29, "ControlLeft"}, {97, "ControlLeft"}, // right Control too
        {42, "ShiftLeft"},     {54, "ShiftRight"},  {56, "AltLeft"},
        {100, "AltRight"},     {28, "Enter"},       {96, "Enter"}, // the keypad's Enter
        {57, "Space"},         {59, "F1"},          {68, "F10"},
        {87, "F11"},           {88, "F12"},         {183, "F13"},
        {185, "F15"},          {186, std::nullopt}, {194, std::nullopt}, // F16, F24
        {119, std::nullopt},   {99, std::nullopt},  {127, std::nullopt}, // Pause, Print, menu
        {70, std::nullopt},    {121, std::nullopt}, {113, std::nullopt}, // Scroll Lock, sep., mute
        {86, "IntlBackslash"}, {41, "Backquote"},   {40, "Quote"},
        {0, std::nullopt},     {-1, std::nullopt},  {767, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_name(c.code), c.name) << c.code;
}

// Every name the cat's keyboard may be asked for comes from some key, and no other name does.
TEST(KeyNames, TheTableNamesExactlyTheRelayedKeys) {
    // The set has ControlLeft but no ControlRight, since another code also maps to ControlLeft. It
    // has no F keys past F15.
    std::set<std::string> expected = {"Backspace",     "Tab",
                                      "Enter",         "ShiftLeft",
                                      "ShiftRight",    "ControlLeft",
                                      "AltLeft",       "AltRight",
                                      "CapsLock",      "Escape",
                                      "Space",         "PageUp",
                                      "PageDown",      "End",
                                      "Home",          "ArrowLeft",
                                      "ArrowUp",       "ArrowRight",
                                      "ArrowDown",     "Insert",
                                      "Delete",        "MetaLeft",
                                      "MetaRight",     "NumpadMultiply",
                                      "NumpadAdd",     "NumpadSubtract",
                                      "NumpadDecimal", "NumpadDivide",
                                      "NumLock",       "Semicolon",
                                      "Equal",         "Comma",
                                      "Minus",         "Period",
                                      "Slash",         "Backquote",
                                      "BracketLeft",   "Backslash",
                                      "BracketRight",  "Quote",
                                      "IntlBackslash"};
    for (char c = 'A'; c <= 'Z'; ++c)
        expected.insert(std::string("Key") + c);
    for (int d = 0; d <= 9; ++d) {
        expected.insert("Digit" + std::to_string(d));
        expected.insert("Numpad" + std::to_string(d));
    }
    for (int f = 1; f <= 15; ++f)
        expected.insert("F" + std::to_string(f));

    std::set<std::string> named;
    // Collects every name over 0 to 767, so a name given to a key that is not expected, or one
    // that is missing, changes the set.
    for (int code = 0; code < 768; ++code)
        if (auto name = key_name(code)) named.insert(std::string(*name));
    EXPECT_EQ(named, expected);
}

// The kernel numbers the main block row by row, left to right.
TEST(KeyNames, LetterAndDigitRowsFollowTheLayout) {
    const std::pair<int, std::string_view> rows[] = {
        {2, "1234567890"}, {16, "QWERTYUIOP"}, {30, "ASDFGHJKL"}, {44, "ZXCVBNM"}};
    for (const auto& [first, keys] : rows)
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Letters compare >= 'A' and digits sort below it in ASCII. Example: row 16, index 0
            // is 'Q', so code 16 must be "KeyQ".
            std::string want = (keys[i] >= 'A' ? "Key" : "Digit") + std::string(1, keys[i]);
            // The failure message streams first + i; the code passed to key_name is cast to int.
            EXPECT_EQ(key_name(first + static_cast<int>(i)), want) << first + i;
        }
}
