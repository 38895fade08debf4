// Installing a newer release: download, test its digest, write it, hand over to the installer
// and end; any failure before the hand-over offers the release again and says why.
#pragma once

#include "main/app.h"
#include "update/release.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t max_installer_bytes = 209'715'200; // 200 MiB; reading stops there
inline constexpr std::chrono::seconds installer_timeout{300};   // for the whole download

inline constexpr std::string_view install_failed_prefix = "The update didn\u2019t install. ";
inline constexpr std::string_view checksum_reason =
    "The download didn\u2019t match (checksum). Nothing was installed.";

// The installation thread's body; the caller has set the status to installing. Success ends the
// program with code 0 once the installer's hand-over has started; it never returns then.
void install_update(App& app, Release release);

// After a failure before the hand-over: the status offers `release` again, and the user is told
// "The update didn’t install. " and `reason`.
void fail_install(App& app, Release release, const std::string& reason);
