/*
 * Runs update checks. check_for_update fetches the manifest from the vendor's host, and
 * judge_manifest turns the HTTP answer into one of three outcomes. settle_check then records a
 * newer release in the app's shared host state and, for a manual check, tells the user. Checks run
 * on detached threads and may overlap, so the status is read and written under host_lock.
 * update_scheduler starts the silent checks.
 */
#include "update/update_check.h"

#include "core/message_box.h"
#include "core/threads.h"
#include "core/windows.h"
#include "update/addresses.h"
#include "update/manifest.h"
#include "update/vendor.h"

#include <mutex>

std::string up_to_date_message() {
    return "You\u2019re up to date (Quillory " + std::string(own_version) + ").";
}

std::string ready_message(const std::string& version) {
    return "Quillory " + version + " is ready. Pick \u201cUpdate to Quillory " + version +
           "\u201d in Settings to install it.";
}

bool is_newer(const Release& release, std::string_view host) {
    // Builds compare as numbers: a manifest build of 120 against own_build 119 is newer, and an
    // equal build is not. A newer build whose url lies off the host counts as up to date.
    return release.build > own_build && on_vendor_host(release.url, host);
}

CheckOutcome judge_manifest(const HttpAnswer& answer, std::string_view host) {
    // A 404 means no manifest is published, which counts as up to date. Any other status is a
    // failure.
    if (const auto* status = std::get_if<HttpStatusError>(&answer))
        return status->code == 404 ? CheckOutcome{UpToDate{}} : CheckOutcome{CheckFailed{}};
    const auto* body = std::get_if<HttpBody>(&answer);
    // An answer that is neither a status error nor a body is a failure.
    if (!body) return CheckFailed{};
    auto release = read_release(body->bytes);
    if (!release) return CheckFailed{};
    if (!is_newer(*release, host)) return UpToDate{};
    return NewerRelease{std::move(*release)};
}

void settle_check(App& app, bool manual, const CheckOutcome& outcome) {
    if (const auto* newer = std::get_if<NewerRelease>(&outcome)) {
        bool installing = false;
        {
            // The read and the write share one lock, so no installation can start between them.
            std::lock_guard lock(app.shared->host_lock);
            UpdateStatus& status = app.shared->host.update_status;
            installing = std::holds_alternative<UpdateInstalling>(status);
            if (!installing) status = UpdateAvailable{newer->release};
        }
        // A check by hand is the panel's: its answer stands over the panel.
        if (manual)
            show_message_box(app,
                             installing ? std::string(installing_message)
                                        : ready_message(newer->release.version),
                             panel_label);
    } else if (manual) {
        // No newer release: only a manual check speaks, and a scheduled one stays silent whether
        // it found the program up to date or failed.
        show_message_box(app,
                         std::holds_alternative<UpToDate>(outcome)
                             ? up_to_date_message()
                             : std::string(check_failed_message),
                         panel_label);
    }
}

void check_for_update(App& app, bool manual) {
    auto client = new_http_client();
    // Even without a client the check settles, so a manual one still gets its failure message.
    if (!client) {
        settle_check(app, manual, CheckFailed{});
        return;
    }
    // The answer is capped at max_manifest_bytes and bounded by the one-minute timeout and the
    // low-speed limit.
    HttpAnswer answer = client->get({manifest_address(vendor_host), vendor_prefix(vendor_host),
                                     max_manifest_bytes, manifest_timeout, manifest_low_speed});
    settle_check(app, manual, judge_manifest(answer, vendor_host));
}

void spawn_update_check(App& app, bool manual) {
    // `app` is captured by reference, so it must outlive the detached thread.
    start_thread([&app, manual] { check_for_update(app, manual); }).detach();
}

void update_scheduler(App& app, Workers& workers) {
    // Either rest returning false ends the schedule, so no check is spawned once the workers stop.
    while (workers.rest(update_first_delay)) {
        spawn_update_check(app, false);
        if (!workers.rest(update_interval)) return;
    }
}
