#include "update/http_client.h"

#include <curl/curl.h>

#include <mutex>

namespace {

CURL* curl(void* handle) {
    return static_cast<CURL*>(handle);
}

// What the callbacks of one request share.
struct Transfer {
    CURL* handle;
    const HttpGet* request;
    const HttpBodySink* sink;
    std::size_t received = 0;
    bool too_large = false;      // more came than the request allows
    bool sink_refused = false;   // the receiver could not take a piece
    std::string refused_address; // an address off the allowed prefix, not asked
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t length = size * count;
    // Fewer bytes than given ends the transfer as a write error, told apart by the flags.
    if (length > transfer->request->max_bytes - transfer->received) {
        transfer->too_large = true;
        return 0;
    }
    transfer->received += length;
    if (!(*transfer->sink)({data, length})) {
        transfer->sink_refused = true;
        return 0;
    }
    return length;
}

// Called once a connection stands and before its request goes out, for the first address and
// for each redirect's: a request that would leave the vendor's host is never sent.
int before_request(void* user, char*, char*, int, int) {
    auto* transfer = static_cast<Transfer*>(user);
    char* address = nullptr;
    curl_easy_getinfo(transfer->handle, CURLINFO_EFFECTIVE_URL, &address);
    std::string_view url = address ? address : "";
    if (url.starts_with(transfer->request->allowed_prefix)) return CURL_PREREQFUNC_OK;
    transfer->refused_address = std::string(url);
    return CURL_PREREQFUNC_ABORT;
}

std::string sentence(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '.' || text.back() == ' '))
        text.pop_back();
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text + ".";
}

bool init_curl() {
    static bool ready = false;
    static std::once_flag once;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

bool has_tls() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_SSL) && info->ssl_version;
}

} // namespace

HttpClient::~HttpClient() {
    curl_easy_cleanup(curl(handle_));
}

std::unique_ptr<HttpClient> new_http_client(const char* ca_file) {
    if (!init_curl() || !has_tls()) return nullptr;
    CURL* handle = curl_easy_init();
    if (!handle) return nullptr;
    std::unique_ptr<HttpClient> client(new HttpClient(handle));
    bool ok = curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
              curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
              curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
              curl_easy_setopt(handle, CURLOPT_MAXREDIRS, http_max_redirects) == CURLE_OK &&
              curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT,
                               long(http_connect_timeout.count())) == CURLE_OK &&
              // An empty proxy is none, whatever https_proxy, all_proxy and the like say.
              curl_easy_setopt(handle, CURLOPT_PROXY, "") == CURLE_OK &&
              curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
              // Several threads may run requests; no signals for the resolver's time-outs.
              curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    if (ok && ca_file && ca_file[0] != '\0') {
        // Only these authorities: the system's folder of certificates is left out too.
        ok = curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file) == CURLE_OK &&
             curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr) == CURLE_OK;
    }
    if (!ok) return nullptr;
    return client;
}

HttpAnswer HttpClient::get(const HttpGet& request) {
    std::string bytes;
    HttpAnswer answer = get(request, [&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
    });
    if (auto* body = std::get_if<HttpBody>(&answer)) body->bytes = std::move(bytes);
    return answer;
}

HttpAnswer HttpClient::get(const HttpGet& request, const HttpBodySink& sink) {
    if (!request.url.starts_with(request.allowed_prefix))
        return HttpTransportError{"The address " + request.url + " is not on the vendor's host."};
    CURL* handle = curl(handle_);
    Transfer transfer{handle, &request, &sink, 0, false, false, {}};
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, long(request.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, request.low_speed.bytes_per_second);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(request.low_speed.seconds.count()));
    // A length announced past the limit is refused before its body comes.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.max_bytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, before_request);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    CURLcode result = curl_easy_perform(handle);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);

    if (!transfer.refused_address.empty())
        return HttpTransportError{"The server sent the request on to another host (" +
                                  transfer.refused_address + ")."};
    if (result == CURLE_HTTP_RETURNED_ERROR) {
        long code = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
        return HttpStatusError{code,
                               "The server answered with status " + std::to_string(code) + "."};
    }
    if (result == CURLE_FILESIZE_EXCEEDED || transfer.too_large)
        return HttpTooLarge{request.max_bytes};
    if (transfer.sink_refused) return HttpTransportError{"The answer could not be kept."};
    if (result != CURLE_OK)
        return HttpTransportError{sentence(error[0] ? error : curl_easy_strerror(result))};
    // The callback saw every address asked; the final one is checked once more all the same.
    char* final_address = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &final_address);
    if (!final_address || !std::string_view(final_address).starts_with(request.allowed_prefix))
        return HttpTransportError{"The answer came from another host (" +
                                  std::string(final_address ? final_address : "") + ")."};
    return HttpBody{};
}
