// The installer's SHA-256 digest and the test against the manifest's.
#pragma once

#include <string>
#include <string_view>

// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// True when `expected`, without white space at either end, has the length of `computed` and
// equals it with ASCII letters compared regardless of case. Anything else around the digits (a
// "sha256:" prefix, say) makes it differ.
bool digest_matches(std::string_view computed, std::string_view expected);
