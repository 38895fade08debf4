// The installer's SHA-256 digest and the test against the manifest's.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

// A SHA-256 digest of bytes handed over in pieces, as they arrive.
class Sha256 {
  public:
    Sha256();
    void add(std::string_view bytes);
    // 64 lower-case hexadecimal digits of everything added; empty when it cannot be computed.
    std::string hex();

  private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> context_;
    bool failed_ = false;
};

// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// True when `expected`, without white space at either end, has the length of `computed` and
// equals it with ASCII letters compared regardless of case. Anything else around the digits (a
// "sha256:" prefix, say) makes it differ.
bool digest_matches(std::string_view computed, std::string_view expected);
