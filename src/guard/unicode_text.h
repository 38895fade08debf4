// Text from other programs (window titles, executable paths, typed site names) compared the way
// a reader would: Unicode white space and Unicode lower case, whatever the script.
#pragma once

#include <string>
#include <string_view>

// `text` in lower case by Unicode's rules, each letter by its own mapping, the same in every
// locale; bytes that are not UTF-8 become U+FFFD first.
std::string unicode_lower(std::string_view text);

// `text` without Unicode white space at either end; bytes that are not UTF-8 become U+FFFD.
std::string trim_unicode_space(std::string_view text);
