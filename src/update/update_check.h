// Learning of newer releases: a silent check on a schedule, a manual one from the panel that
// always tells the user its outcome.
#pragma once

#include "core/app.h"
#include "core/release.h"
#include "update/http_client.h"
#include "update/own_release.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

inline constexpr std::chrono::seconds update_first_delay{20};  // before each scheduled check
inline constexpr std::chrono::seconds update_interval{21'600}; // after each scheduled check

// A manifest that has not come whole within a minute, or trickles, is not coming: the check fails
// rather than leave a manual check unanswered.
inline constexpr std::chrono::seconds manifest_timeout{60};
inline constexpr HttpLowSpeed manifest_low_speed{10, std::chrono::seconds{30}};

// A newer release: its build is above the program's own and its download lies on `host`.
// The version text plays no part.
bool is_newer(const Release& release, std::string_view host);

struct CheckFailed {};
struct UpToDate {};
struct NewerRelease {
    Release release;
};
using CheckOutcome = std::variant<CheckFailed, UpToDate, NewerRelease>;

// What the manifest's answer means: 404 is "up to date", any other error, or a body that is not
// a `Release`, a failure; a release counts when it is newer.
CheckOutcome judge_manifest(const HttpAnswer& answer, std::string_view host);

// Acts on an outcome: a newer release becomes the status (an installation that runs keeps its
// status: it would write the same installer file); a manual check tells the user, and while an
// installation runs it says so rather than point to an entry the panel does not offer then.
void settle_check(App& app, bool manual, const CheckOutcome& outcome);

// One check against the vendor's host, on the calling thread.
void check_for_update(App& app, bool manual);

// Starts one check on a detached thread of its own and returns at once.
void spawn_update_check(App& app, bool manual);

// The update schedule's thread body: a silent check 20 s after start, then every 21,620 s.
// Returns only when `workers`, the app's, stop; they are given apart from the app because the
// app lets go of them while they end.
void update_scheduler(App& app, Workers& workers);

// The messages of a manual check.
inline constexpr std::string_view check_failed_message =
    "Couldn\u2019t check for updates. Check your connection and try again.";
std::string up_to_date_message();
std::string ready_message(const std::string& version);
inline constexpr std::string_view installing_message =
    "An update of Quillory is being installed now.";
