#include "vendor_server.h"

#include "update/http_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>

using nlohmann::json;

namespace {

HttpAnswer fetch(const VendorServer& server, const std::string& path, std::size_t max_bytes = 4096,
                 const std::string& ca_file = "") {
    auto client = new_http_client((ca_file.empty() ? server.ca_file() : ca_file).c_str());
    EXPECT_TRUE(client);
    if (!client) return HttpTransportError{"no client"};
    return client->get({server.origin() + path, server.origin() + "/", max_bytes, std::nullopt});
}

std::string body_of(const HttpAnswer& answer) {
    if (const auto* body = std::get_if<HttpBody>(&answer)) return body->bytes;
    if (const auto* status = std::get_if<HttpStatusError>(&answer))
        return "status " + std::to_string(status->code);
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

TEST(CappedBody, KeepsUpToTheLimitAndStopsAfterIt) {
    CappedBody exact{6, {}};
    EXPECT_TRUE(exact.take("abc"));
    EXPECT_TRUE(exact.take("def"));
    EXPECT_EQ(exact.bytes, "abcdef");
    EXPECT_FALSE(exact.full); // exactly the limit is a whole body

    CappedBody over{6, {}};
    EXPECT_TRUE(over.take("abcd"));
    EXPECT_FALSE(over.take("efgh"));
    EXPECT_EQ(over.bytes, "abcdef");
    EXPECT_TRUE(over.full);
}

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

TEST(HttpClient, ReadingStopsAtTheLimitWithoutError) {
    VendorServer server;
    server.set_routes({{"/big", {{"size", 3 * 1024 * 1024}}}});
    auto answer = fetch(server, "/big", 100'000);
    ASSERT_TRUE(std::holds_alternative<HttpBody>(answer)) << body_of(answer);
    EXPECT_EQ(std::get<HttpBody>(answer).bytes, std::string(100'000, 'x'));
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
    auto first = client->get({other + "/end", server.origin() + "/", 4096, std::nullopt});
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
    auto answer = client->get({origin + "/ok", origin + "/", 4096, std::nullopt});
    EXPECT_TRUE(std::holds_alternative<HttpTransportError>(answer)) << body_of(answer);
}
