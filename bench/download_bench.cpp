// The installer's download: a 200 MiB installer, the most a release may be, fetched from a local
// stand-in for the vendor's host (tests/e2e/vendor_server.py) into the private folder while its
// digest is computed, as an installation does. Prints the time it took and the process's peak
// resident memory before and after.
#include "update/digest.h"
#include "update/install.h"
#include "vendor_server.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

namespace fs = std::filesystem;

namespace {

// The process's peak resident memory so far, in MiB.
double peak_mib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    fs::path folder = fs::absolute(argc > 1 ? argv[1] : ".") / "quillory-download-bench";
    // The server serves bytes of 'x'; their digest is computed in pieces, never held whole.
    Sha256 expected;
    const std::string piece(1 << 20, 'x');
    for (std::size_t left = max_installer_bytes; left > 0; left -= piece.size())
        expected.add(piece);
    VendorServer server;
    server.set_routes({{"/Quillory-setup-5.run", {{"size", max_installer_bytes}}}});
    auto client = new_http_client(server.ca_file().c_str());
    if (!client) return std::puts("no TLS"), 1;
    Release release{"1.4.0", 5, expected.hex(), server.origin() + "/Quillory-setup-5.run"};

    double before = peak_mib();
    auto started = std::chrono::steady_clock::now();
    auto result = download_installer(*client, release, server.origin() + "/", folder);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (auto* error = std::get_if<std::string>(&result))
        return std::printf("%s\n", error->c_str()), 1;
    std::printf("download of %zu bytes into %s: %.1f s\n", max_installer_bytes,
                std::get<fs::path>(result).c_str(), seconds);
    std::printf("peak resident memory: %.1f MiB before, %.1f MiB after\n", before, peak_mib());
    fs::remove_all(folder);
    return 0;
}
