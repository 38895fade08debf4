/*
 * Computes SHA-256 through OpenSSL's EVP interface and compares a computed hex digest with an
 * expected one. A Sha256 owns one context: add feeds pieces in order, and hex finalises it once.
 * After that, or after any failure, hex gives an empty string. digest_matches trims the expected
 * text and compares it regardless of case.
 */
#include "update/digest.h"

#include <openssl/evp.h>

#include <array>

Sha256::Sha256() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    // A null context or a failed init marks failure at once, so add does nothing and hex returns
    // empty.
    failed_ = !context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1;
}

void Sha256::add(std::string_view bytes) {
    if (!failed_ && EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1)
        failed_ = true;
}

std::string Sha256::hex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (failed_ || EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1) {
        failed_ = true;
        return {}; // matches no manifest's digest
    }
    failed_ = true; // finished: nothing more can be added
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // Example: byte 0xA7 gives digits[10], 'a', then digits[7], '7'.
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0xf];
    }
    return hex;
}

std::string sha256_hex(std::string_view bytes) {
    Sha256 digest;
    digest.add(bytes);
    return digest.hex();
}

namespace {
// ASCII white space, whatever the locale says.
bool is_space(char c) {
    return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos;
}
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool digest_matches(std::string_view computed, std::string_view expected) {
    while (!expected.empty() && is_space(expected.front()))
        expected.remove_prefix(1);
    while (!expected.empty() && is_space(expected.back()))
        expected.remove_suffix(1);
    // An empty computed digest, from a failed hash, never matches, not even an expected one that
    // is blank.
    if (computed.empty() || expected.size() != computed.size()) return false;
    for (std::size_t i = 0; i < computed.size(); ++i)
        if (lower(computed[i]) != lower(expected[i])) return false;
    return true;
}
