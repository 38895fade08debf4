// Installing a newer release: download it into a private file while testing its digest, hand
// over to the installer and end; any failure before the hand-over offers the release again and
// says why.
#pragma once

#include "core/app.h"
#include "core/release.h"
#include "update/http_client.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

inline constexpr std::size_t max_installer_bytes = 209'715'200; // 200 MiB; a larger one is refused
// The whole download may take two hours (200 MiB at 30 kB/s), and stops when it stalls.
inline constexpr std::chrono::seconds installer_timeout{7'200};
inline constexpr HttpLowSpeed installer_low_speed{1'000, std::chrono::seconds{30}};

inline constexpr std::string_view install_failed_prefix = "The update didn\u2019t install. ";
inline constexpr std::string_view checksum_reason =
    "The download didn\u2019t match (checksum). Nothing was installed.";
inline constexpr std::string_view too_large_reason =
    "The download is larger than 200 MiB. Nothing was installed.";

// Downloads `release`'s installer into `folder` as it arrives, hashing it on the way; the
// installer's path once the whole download matches the release's digest, or the reason it failed.
// A failed download leaves nothing in the folder.
std::variant<std::filesystem::path, std::string>
download_installer(HttpClient& client, const Release& release, const std::string& allowed_prefix,
                   const std::filesystem::path& folder);

// The installation thread's body; the caller has set the status to installing. Success ends the
// program with code 0 once the installer's hand-over has started; it never returns then.
void install_update(App& app, Release release);

// After a failure before the hand-over: the status offers `release` again, and the user is told
// "The update didn’t install. " and `reason`.
void fail_install(App& app, Release release, const std::string& reason);
