// Whether the window in front is a distraction: a browser showing a listed site (closed with
// Ctrl+W) or a distracting desktop app (minimised). Keeps nothing between calls.
#pragma once

#include "core/app.h"
#include "core/distraction.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Browsers' executable names on Linux, compared whole with the lower-cased file name: the
// programs their packages run (Debian's, the vendors' own, Snap's and Flatpak's builds run these
// same names; Snap's Chromium runs "chrome").
inline constexpr std::array<std::string_view, 18> BROWSER_EXES = {
    "firefox",       "firefox-esr", "firefox-bin",      "librewolf",   "librewolf-bin", "zen",
    "zen-bin",       "chromium",    "chromium-browser", "chrome",      "google-chrome", "brave",
    "brave-browser", "msedge",      "microsoft-edge",   "vivaldi-bin", "vivaldi",       "opera",
};

// Words looked for inside the executable name of any other program.
inline constexpr std::array<std::string_view, 5> DISTRACTING_APPS = {
    "tiktok", "instagram", "reddit", "facebook", "steam",
};

// How long one look at a browser's address bar may take. Chromium answers in about 0.4 s on a
// software-rendered desktop; the watch's next pass waits for it.
inline constexpr std::chrono::milliseconds address_bound{1000};

// The bare host of an address or a typed entry: trimmed of Unicode white space, in Unicode lower
// case, without scheme, "www." or anything from the first '/', '?', '#' or space on. A port stays.
std::string normalize_host(std::string_view text);

// The executable's file name, in Unicode lower case.
std::string exe_name(std::string_view path);

// Whether the executable (a path or a file name) is one of BROWSER_EXES.
bool is_browser(std::string_view exe);

// Whether the address bar's text names a listed site or a subdomain of one.
bool address_matches(std::string_view address, const std::vector<std::string>& sites);

// Whether the title names a listed site by its label (3 bytes or more), or ends the way the
// one-letter site ends its titles.
bool title_matches(std::string_view title, const std::vector<std::string>& sites);

// The rules over facts already read: `address` is the address bar's text when it could be read.
std::optional<Distraction> recognise(const shell::ForegroundWindow& window, std::uint32_t own_pid,
                                     const std::vector<std::string>& sites,
                                     const std::function<std::optional<std::string>()>& address);

// Reads the foreground window (and a browser's address bar) and applies the rules; nothing when
// there is no desktop, no foreground window, or no distraction. A browser is judged by its address
// and by its window as read again after that look, and only while it is still the one in front.
std::optional<Distraction> is_distracting_foreground(App& app);
