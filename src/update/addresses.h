// Where the manifest is, and which download addresses count as the vendor's own.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view manifest_path = "/downloads/linux/latest.json";

// "https://" + host + manifest_path.
std::string manifest_address(std::string_view host);

// The beginning every address on the vendor's host has: "https://" + host + "/".
std::string vendor_prefix(std::string_view host);

// True when `url` begins with vendor_prefix(host), compared byte for byte: so another scheme, a
// longer host that starts with this one ("https://quillory.app.evil/") or user information
// ("https://quillory.app@evil/") never pass.
bool on_vendor_host(std::string_view url, std::string_view host);
