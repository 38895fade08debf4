#include "update/addresses.h"

std::string manifest_address(std::string_view host) {
    return "https://" + std::string(host) + std::string(manifest_path);
}

std::string vendor_prefix(std::string_view host) {
    return "https://" + std::string(host) + "/";
}

bool on_vendor_host(std::string_view url, std::string_view host) {
    return url.starts_with(vendor_prefix(host));
}
