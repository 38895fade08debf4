// The names the cat page knows keys by (those of the web platform's KeyboardEvent.code), for
// the physical keys the cat's keyboard can show.
#pragma once

#include <optional>
#include <string_view>

// The name of the key with the Linux input event code `code` (KEY_A is 30); nothing for keys
// that are not relayed. Both Control keys are "ControlLeft", as the cat's keyboard has one.
std::optional<std::string_view> key_name(int code);
