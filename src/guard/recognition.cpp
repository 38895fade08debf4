#include "guard/recognition.h"

#include "guard/sites.h"
#include "guard/unicode_text.h"

#include <unistd.h>

#include <algorithm>

namespace {

// The part of a listed host that a page title would name: up to its first dot.
std::string_view label_of(std::string_view host) {
    return host.substr(0, host.find('.'));
}

// The site whose label is a single letter; its pages end their titles with " / " and that letter.
constexpr std::string_view one_letter_site = "x.com";

} // namespace

std::string normalize_host(std::string_view text) {
    std::string host = unicode_lower(trim_unicode_space(text));
    if (auto scheme = host.find("://"); scheme != std::string::npos) host.erase(0, scheme + 3);
    if (host.size() > 3 && host.starts_with("www.")) host.erase(0, 4);
    if (auto end = host.find_first_of("/?# "); end != std::string::npos) host.erase(end);
    return host;
}

std::string exe_name(std::string_view path) {
    if (auto slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    return unicode_lower(path);
}

bool address_matches(std::string_view address, const std::vector<std::string>& sites) {
    std::string host = normalize_host(address);
    if (auto colon = host.find(':'); colon != std::string::npos) host.erase(colon);
    // A search phrase or a bare word typed in the bar names no site.
    if (host.empty() || host.find('.') == std::string::npos) return false;
    for (const auto& site : sites) {
        std::string n = normalize_host(site);
        if (n.empty()) continue;
        if (host == n) return true;
        if (host.size() > n.size() && host.ends_with(n) && host[host.size() - n.size() - 1] == '.')
            return true;
    }
    return false;
}

bool title_matches(std::string_view title, const std::vector<std::string>& sites) {
    std::string t = unicode_lower(title);
    for (const auto& site : sites) {
        std::string n = normalize_host(site);
        std::string_view label = label_of(n);
        if (label.size() >= 3 && t.find(label) != std::string::npos) return true;
        if (n == one_letter_site &&
            t.find(std::string(" / ") + std::string(label)) != std::string::npos)
            return true;
    }
    return false;
}

std::optional<Distraction> recognise(const shell::ForegroundWindow& window, std::uint32_t own_pid,
                                     const std::vector<std::string>& sites,
                                     const std::function<std::optional<std::string>()>& address) {
    if (window.pid != 0 && window.pid == own_pid) return std::nullopt;
    std::string name = exe_name(window.exe);
    if (name.empty()) return std::nullopt;
    if (is_browser(name)) {
        auto bar = address();
        if ((bar && address_matches(*bar, sites)) || title_matches(window.title, sites))
            return Distraction{window, true};
        return std::nullopt;
    }
    std::string stem = name;
    while (stem.ends_with(".exe"))
        stem.erase(stem.size() - 4);
    for (auto word : DISTRACTING_APPS)
        if (stem.find(word) != std::string::npos) return Distraction{window, false};
    return std::nullopt;
}

bool is_browser(std::string_view exe) {
    std::string name = exe_name(exe);
    return std::find(BROWSER_EXES.begin(), BROWSER_EXES.end(), name) != BROWSER_EXES.end();
}

std::optional<Distraction> is_distracting_foreground(App& app) {
    if (!app.desktop) return std::nullopt;
    auto window = app.desktop->foreground_window();
    if (!window) return std::nullopt;
    const auto own_pid = static_cast<std::uint32_t>(::getpid());
    // Apps are matched by name alone, and the program's own windows not at all: neither needs the
    // list, which is read under the main lock, nor a look at an address bar.
    if (!is_browser(window->exe) || window->pid == own_pid)
        return recognise(*window, own_pid, {}, [] { return std::optional<std::string>(); });
    std::vector<std::string> sites = site_list(*app.shared);
    std::optional<std::string> address;
    if (app.accessibility) {
        const shell::WindowId looked_at = window->id;
        address = app.accessibility->address_bar(*window, address_bound);
        // That look may have taken a second, in which the user may have moved to another tab:
        // the title read before it may be stale. Only what the same window shows after it counts.
        window = app.desktop->foreground_window();
        if (!window || window->id != looked_at) return std::nullopt;
    }
    return recognise(*window, own_pid, sites, [&] { return address; });
}
