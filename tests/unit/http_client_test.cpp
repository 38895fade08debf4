#include "vendor_server.h"

#include "update/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

HttpAnswer fetch(const VendorServer& server, const std::string& path, std::size_t max_bytes = 4096,
                 const std::string& ca_file = "") {
    auto client = new_http_client((ca_file.empty() ? server.ca_file() : ca_file).c_str());
    EXPECT_TRUE(client);
    if (!client) return HttpTransportError{"no client"};
    return client->get({server.origin() + path, server.origin() + "/", max_bytes, 60s, {1, 60s}});
}

std::string body_of(const HttpAnswer& answer) {
    if (const auto* body = std::get_if<HttpBody>(&answer)) return body->bytes;
    if (const auto* status = std::get_if<HttpStatusError>(&answer))
        return "status " + std::to_string(status->code);
    if (const auto* large = std::get_if<HttpTooLarge>(&answer))
        return "too large for " + std::to_string(large->limit);
    return "transport: " + std::get<HttpTransportError>(answer).description;
}

// Sets an environment variable for one test.
struct ScopedEnv {
    std::string name;
    ScopedEnv(std::string variable, const std::string& value) : name(std::move(variable)) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() { ::unsetenv(name.c_str()); }
};

} // namespace

TEST(HttpClient, ReadsABodyAndReportsErrorStatusesWithTheirCodes) {
    VendorServer server;
    server.set_routes(
        {{"/ok", {{"body", "manifest"}}}, {"/broken", {{"status", 500}, {"body", "oops"}}}});
    EXPECT_EQ(body_of(fetch(server, "/ok")), "manifest");
    EXPECT_EQ(body_of(fetch(server, "/missing")), "status 404");
    EXPECT_EQ(body_of(fetch(server, "/broken")), "status 500");
    auto status = std::get<HttpStatusError>(fetch(server, "/missing"));
    EXPECT_NE(status.description.find("404"), std::string::npos) << status.description;
}

// A body past the limit is refused whole, whether its length is announced or not: never cut to
// fit, which would pass a part of it on as if it were all.
TEST(HttpClient, ABodyPastTheLimitIsRefusedNotCut) {
    VendorServer server;
    server.set_routes({{"/exact", {{"size", 100'000}}},
                       {"/over", {{"size", 100'001}}},
                       {"/over-unannounced", {{"size", 3 * 1024 * 1024}, {"length", false}}},
                       {"/big", {{"size", 3 * 1024 * 1024}}}});
    EXPECT_EQ(body_of(fetch(server, "/exact", 100'000)), std::string(100'000, 'x'));
    for (const char* path : {"/over", "/over-unannounced", "/big"})
        EXPECT_EQ(body_of(fetch(server, path, 100'000)), "too large for 100000") << path;
}

// A body handed to a receiver comes piece by piece as it arrives: the first bytes are there
// while the server still holds back the rest, which it sends only once they have been seen.
TEST(HttpClient, AStreamedBodyReachesTheReceiverAsItArrives) {
    VendorServer server;
    fs::path released = server.dir / "released";
    server.set_routes(
        {{"/slow",
          {{"size", 300'000}, {"pause", {{"after", 100'000}, {"until", released.string()}}}}}});
    auto client = new_http_client(server.ca_file().c_str());
    std::size_t received = 0;
    bool before_release = false;
    auto answer =
        client->get({server.origin() + "/slow", server.origin() + "/", 300'000, 60s, {1, 60s}},
                    [&](std::string_view piece) {
                        received += piece.size();
                        if (received == 100'000 && !fs::exists(released)) {
                            before_release = true;
                            std::ofstream(released) << "go";
                        }
                        return true;
                    });
    EXPECT_EQ(body_of(answer), ""); // the body went to the receiver
    EXPECT_TRUE(before_release);
    EXPECT_EQ(received, 300'000u);

    // A receiver that cannot take a piece ends the transfer.
    server.set_routes({{"/any", {{"size", 300'000}}}});
    auto refused =
        client->get({server.origin() + "/any", server.origin() + "/", 300'000, 60s, {1, 60s}},
                    [](std::string_view) { return false; });
    EXPECT_TRUE(std::holds_alternative<HttpTransportError>(refused)) << body_of(refused);
}

// A server that trickles, or takes longer than the request's time, ends the request.
TEST(HttpClient, ATrickleOrAnAnswerPastItsTimeEndsTheRequest) {
    VendorServer server;
    server.set_routes({{"/trickle", {{"body", std::string(1000, 'x')}, {"rate", 1}}},
                       {"/long", {{"size", 1'000'000}, {"rate", 20'000}}}});
    auto client = new_http_client(server.ca_file().c_str());
    auto trickled =
        client->get({server.origin() + "/trickle", server.origin() + "/", 4096, 60s, {100, 2s}});
    EXPECT_TRUE(std::holds_alternative<HttpTransportError>(trickled)) << body_of(trickled);
    auto long_one =
        client->get({server.origin() + "/long", server.origin() + "/", 1'000'000, 3s, {100, 60s}});
    EXPECT_TRUE(std::holds_alternative<HttpTransportError>(long_one)) << body_of(long_one);
}

TEST(HttpClient, FollowsRedirectsOnTheSameHostUpToFive) {
    VendorServer server;
    json routes = {{"/end", {{"body", "here"}}}};
    for (int i = 1; i <= 6; ++i)
        routes["/hop" + std::to_string(i)] = {
            {"status", 302}, {"location", i == 1 ? "/end" : "/hop" + std::to_string(i - 1)}};
    server.set_routes(routes);
    EXPECT_EQ(body_of(fetch(server, "/hop5")), "here");
    EXPECT_NE(body_of(fetch(server, "/hop6")), "here"); // six are too many
}

TEST(HttpClient, NeverSendsARequestOffTheAllowedHostNorOverPlainHttp) {
    VendorServer server;
    std::string other = "https://localhost:" + std::to_string(server.port);
    std::string plain = "http://127.0.0.1:" + std::to_string(server.port);
    server.set_routes({{"/away", {{"status", 302}, {"location", other + "/end"}}},
                       {"/plain", {{"status", 301}, {"location", plain + "/end"}}},
                       {"/prefix", {{"status", 302}, {"location", server.origin() + ".evil/end"}}},
                       {"/end", {{"body", "here"}}}});
    for (const char* path : {"/away", "/plain", "/prefix"}) {
        auto answer = fetch(server, path);
        EXPECT_TRUE(std::holds_alternative<HttpTransportError>(answer))
            << path << ": " << body_of(answer);
    }
    // The same server answers for localhost: a request for /end there would be in its log.
    for (const auto& seen : server.requested_paths())
        EXPECT_EQ(seen.find("/end"), std::string::npos) << seen;

    auto client = new_http_client(server.ca_file().c_str());
    auto first = client->get({other + "/end", server.origin() + "/", 4096, 60s, {1, 60s}});
    EXPECT_TRUE(std::holds_alternative<HttpTransportError>(first));
    EXPECT_EQ(server.requested_paths().size(), 3u); // the three redirecting requests only
}

TEST(HttpClient, TakesNoProxyFromTheEnvironment) {
    VendorServer server;
    server.set_routes({{"/ok", {{"body", "direct"}}}});
    // Nothing listens on port 9 of 127.0.0.1: a request through this proxy would fail.
    ScopedEnv https("https_proxy", "http://127.0.0.1:9");
    ScopedEnv https_upper("HTTPS_PROXY", "http://127.0.0.1:9");
    ScopedEnv all("ALL_PROXY", "http://127.0.0.1:9");
    ScopedEnv all_lower("all_proxy", "http://127.0.0.1:9");
    ScopedEnv no_proxy("no_proxy", "");
    ScopedEnv no_proxy_upper("NO_PROXY", "");
    EXPECT_EQ(body_of(fetch(server, "/ok")), "direct");
}

TEST(HttpClient, RefusesACertificateFromAnotherAuthority) {
    VendorServer server(/*other_authority=*/true);
    server.set_routes({{"/ok", {{"body", "forged"}}}});
    // The environment's certificate settings add no trust either.
    ScopedEnv file("SSL_CERT_FILE", (server.dir / "other-ca.pem").string());
    ScopedEnv bundle("CURL_CA_BUNDLE", (server.dir / "other-ca.pem").string());
    auto answer = fetch(server, "/ok");
    ASSERT_TRUE(std::holds_alternative<HttpTransportError>(answer)) << body_of(answer);
    EXPECT_TRUE(server.saw("handshake_failed"));
    EXPECT_TRUE(server.requested_paths().empty());
}

TEST(HttpClient, ChecksTheServersNameAgainstItsCertificate) {
    VendorServer server;
    server.set_routes({{"/ok", {{"body", "fine"}}}});
    // The certificate names 127.0.0.1 and localhost, not 127.0.0.2 (which reaches the same
    // server on Linux's loopback network).
    auto client = new_http_client(server.ca_file().c_str());
    std::string origin = "https://127.0.0.2:" + std::to_string(server.port);
    auto answer = client->get({origin + "/ok", origin + "/", 4096, 60s, {1, 60s}});
    EXPECT_TRUE(std::holds_alternative<HttpTransportError>(answer)) << body_of(answer);
}
