#include "update/install.h"

#include "core/app.h"
#include "core/message_box.h"
#include "core/windows.h"
#include "update/addresses.h"
#include "update/digest.h"
#include "update/handover.h"
#include "update/installer_file.h"
#include "update/program_path.h"
#include "update/vendor.h"

#include <memory>
#include <mutex>
#include <optional>

void fail_install(App& app, Release release, const std::string& reason) {
    {
        std::lock_guard lock(app.shared->host_lock);
        app.shared->host.update_status = UpdateAvailable{std::move(release)};
    }
    // The installation is started from the panel, and its failure is told there.
    show_message_box(app, std::string(install_failed_prefix) + reason, panel_label);
}

std::variant<std::filesystem::path, std::string>
download_installer(HttpClient& client, const Release& release, const std::string& allowed_prefix,
                   const std::filesystem::path& folder) {
    // The file is made with the first byte, so an answer that brings none (a 404) writes nothing.
    std::unique_ptr<InstallerFile> file;
    std::optional<std::string> failure;
    auto open = [&]() {
        auto created = InstallerFile::create(folder, release.build);
        if (auto* error = std::get_if<std::string>(&created))
            failure = std::move(*error);
        else
            file = std::move(std::get<std::unique_ptr<InstallerFile>>(created));
        return file != nullptr;
    };
    Sha256 digest;
    HttpAnswer answer = client.get(
        {release.url, allowed_prefix, max_installer_bytes, installer_timeout, installer_low_speed},
        [&](std::string_view piece) {
            if (!file && !open()) return false;
            digest.add(piece);
            failure = file->append(piece);
            return !failure;
        });
    if (failure) return *failure;
    if (const auto* status = std::get_if<HttpStatusError>(&answer)) return status->description;
    if (const auto* transport = std::get_if<HttpTransportError>(&answer))
        return transport->description;
    if (std::holds_alternative<HttpTooLarge>(answer)) return std::string(too_large_reason);
    // The installer takes its name only with the right digest: a wrong one is removed unseen.
    if (!digest_matches(digest.hex(), release.sha256)) return std::string(checksum_reason);
    if (!file && !open()) return *failure;
    return file->keep();
}

void install_update(App& app, Release release) {
    auto client = new_http_client();
    if (!client) return fail_install(app, std::move(release), "no TLS");
    auto downloaded =
        download_installer(*client, release, vendor_prefix(vendor_host), installer_folder());
    client.reset();
    if (const auto* error = std::get_if<std::string>(&downloaded))
        return fail_install(app, std::move(release), *error);
    if (auto error = start_handover(std::get<std::filesystem::path>(downloaded), own_program_path(),
                                    installed_program_path()))
        return fail_install(app, std::move(release), *error); // the program stays: nothing runs
    exit_app(app, 0); // writes what settings are pending; the hand-over waits 2 s meanwhile
}
