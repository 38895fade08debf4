// The HTTPS client of the update check and the installation: made afresh for each, https only
// (redirects too), no proxy from anywhere, the peer's certificate and name verified.
#pragma once

#include "update/vendor.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

inline constexpr std::chrono::seconds http_connect_timeout{30};
inline constexpr long http_max_redirects = 5;

// An answer's whole body; empty when the body went to a receiver as it arrived.
struct HttpBody {
    std::string bytes;
};
// The server answered with status 400 or above.
struct HttpStatusError {
    long code;
    std::string description;
};
// Resolving, connecting, TLS, a refused redirect, the transfer or its time limits failed.
struct HttpTransportError {
    std::string description;
};
// The body is longer than the request allows: refused, never cut to fit.
struct HttpTooLarge {
    std::size_t limit;
};
using HttpAnswer = std::variant<HttpBody, HttpStatusError, HttpTransportError, HttpTooLarge>;

// The slowest a transfer may go: under `bytes_per_second` for `seconds` on end ends it.
struct HttpLowSpeed {
    long bytes_per_second;
    std::chrono::seconds seconds;
};

struct HttpGet {
    std::string url;
    // Every address asked, the first and each redirect's, must begin with this; the client
    // never sends a request anywhere else.
    std::string allowed_prefix;
    std::size_t max_bytes;        // a longer body is refused (HttpTooLarge)
    std::chrono::seconds timeout; // for the whole request, connecting included
    HttpLowSpeed low_speed;
};

// Receives a body piece by piece as it arrives; false ends the transfer (the receiver keeps why).
using HttpBodySink = std::function<bool(std::string_view piece)>;

class HttpClient {
  public:
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The body is collected in memory: for small answers.
    HttpAnswer get(const HttpGet& request);
    // The body goes to `sink` as it arrives and is never held whole; success is an empty body.
    // A sink that refuses a piece ends the request as a transport error.
    HttpAnswer get(const HttpGet& request, const HttpBodySink& sink);

  private:
    friend std::unique_ptr<HttpClient> new_http_client(const char* ca_file);
    explicit HttpClient(void* handle) : handle_(handle) {}
    void* handle_; // a CURL easy handle, set up once by new_http_client
};

// Nothing when TLS cannot be set up. It trusts only the authorities in `ca_file`, or the
// system's store when that is empty; the program always gives the one it was built with.
std::unique_ptr<HttpClient> new_http_client(const char* ca_file = vendor_ca_file);
