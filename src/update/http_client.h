// The HTTPS client of the update check and the installation: made afresh for each, https only
// (redirects too), no proxy from anywhere, the peer's certificate and name verified.
#pragma once

#include "update/vendor.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

inline constexpr std::chrono::seconds http_connect_timeout{30};
inline constexpr long http_max_redirects = 5;

// An answer's body, read up to its limit.
struct HttpBody {
    std::string bytes;
};
// The server answered with status 400 or above.
struct HttpStatusError {
    long code;
    std::string description;
};
// Resolving, connecting, TLS, a refused redirect or the transfer failed.
struct HttpTransportError {
    std::string description;
};
using HttpAnswer = std::variant<HttpBody, HttpStatusError, HttpTransportError>;

struct HttpGet {
    std::string url;
    // Every address asked, the first and each redirect's, must begin with this; the client
    // never sends a request anywhere else.
    std::string allowed_prefix;
    std::size_t max_bytes;                         // reading stops there, without error
    std::optional<std::chrono::seconds> timeout{}; // for the whole request
};

// Collects a body up to `limit` bytes; what comes after is dropped and reading stops.
struct CappedBody {
    std::size_t limit;
    std::string bytes;
    bool full = false; // more came than `limit`

    // Takes what fits of `chunk`; false once the limit is passed, which ends the transfer.
    bool take(std::string_view chunk);
};

class HttpClient {
  public:
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpAnswer get(const HttpGet& request);

  private:
    friend std::unique_ptr<HttpClient> new_http_client(const char* ca_file);
    explicit HttpClient(void* handle) : handle_(handle) {}
    void* handle_; // a CURL easy handle, set up once by new_http_client
};

// Nothing when TLS cannot be set up. It trusts only the authorities in `ca_file`, or the
// system's store when that is empty; the program always gives the one it was built with.
std::unique_ptr<HttpClient> new_http_client(const char* ca_file = vendor_ca_file);
