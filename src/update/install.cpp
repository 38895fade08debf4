#include "update/install.h"

#include "main/message_box.h"
#include "main/startup.h"
#include "main/windows.h"
#include "update/addresses.h"
#include "update/digest.h"
#include "update/handover.h"
#include "update/http_client.h"
#include "update/installer_file.h"
#include "update/vendor.h"

#include <mutex>

void fail_install(App& app, Release release, const std::string& reason) {
    {
        std::lock_guard lock(app.shared->host_lock);
        app.shared->host.update_status = UpdateAvailable{std::move(release)};
    }
    // The installation is started from the panel, and its failure is told there.
    show_message_box(app, std::string(install_failed_prefix) + reason, panel_label);
}

void install_update(App& app, Release release) {
    auto client = new_http_client();
    if (!client) return fail_install(app, std::move(release), "no TLS");
    HttpAnswer answer = client->get(
        {release.url, vendor_prefix(vendor_host), max_installer_bytes, installer_timeout});
    client.reset();
    if (const auto* status = std::get_if<HttpStatusError>(&answer))
        return fail_install(app, std::move(release), status->description);
    if (const auto* transport = std::get_if<HttpTransportError>(&answer))
        return fail_install(app, std::move(release), transport->description);
    const std::string& bytes = std::get<HttpBody>(answer).bytes;
    // Nothing is written before the digest is right.
    if (!digest_matches(sha256_hex(bytes), release.sha256))
        return fail_install(app, std::move(release), std::string(checksum_reason));
    auto written = write_installer(installer_folder(), release.build, bytes);
    if (const auto* error = std::get_if<std::string>(&written))
        return fail_install(app, std::move(release), *error);
    if (auto error = start_handover(std::get<std::filesystem::path>(written), own_program_path()))
        return fail_install(app, std::move(release), *error); // the program stays: nothing runs
    exit_app(app, 0); // writes what settings are pending; the hand-over waits 2 s meanwhile
}
