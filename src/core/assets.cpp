/*
 * Turns a request path into an asset from the compressed table and labels its type. serve_asset
 * normalises the path into a name and tries up to four keys for it. asset_bytes finds each key by
 * binary search and inflates its brotli data, and content_type then picks a type from the name's
 * extension and the content's leading bytes. A decompression failure surfaces as a runtime_error,
 * which serve_asset turns into a 500 answer.
 */
#include "core/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

using namespace std::string_view_literals;

// The whole input is handed over at once and output is drained in 64 KiB chunks, so only
// NEEDS_MORE_OUTPUT loops; needing more input means the compressed data is cut short.
std::string decompress(std::string_view key, const unsigned char* data, std::size_t size) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) throw std::bad_alloc();
    auto fail = [&](std::string_view why) {
        return std::runtime_error("asset " + std::string(key) +
                                  " does not decompress: " + std::string(why));
    };

    std::string out;
    std::size_t available_in = size;
    const std::uint8_t* next_in = data;
    std::array<std::uint8_t, 64 * 1024> chunk;
    for (;;) {
        std::size_t available_out = chunk.size();
        std::uint8_t* next_out = chunk.data();
        BrotliDecoderResult result = BrotliDecoderDecompressStream(
            state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Appended before the switch so that the last chunk, written by the call that returns
        // SUCCESS, is kept.
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            if (available_in != 0) throw fail("bytes after the end of the stream");
            return out;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            throw fail("the stream ends early");
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            break;
        case BROTLI_DECODER_RESULT_ERROR: {
            std::string_view code =
                BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get()));
            // Leading underscores of the library's error name are dropped from the message.
            while (code.starts_with('_'))
                code.remove_prefix(1);
            throw fail(code);
        }
        }
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An escape that is not "%" and two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after the '%': "a%2Fb" gives "a/b", while "%zz" and a trailing "%4"
        // are copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Each maximal ill-formed subsequence becomes one U+FFFD, as in the Unicode recommendation.
std::string replace_invalid_utf8(std::string_view bytes) {
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
        unsigned char lead = byte(i);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char second_low = 0x80;
        unsigned char second_high = 0xBF;
        // Leads 0x80–0xC1 and 0xF5–0xFF keep length 0 and each becomes one replacement; the
        // narrowed second-byte ranges after E0, ED, F0 and F4 refuse overlong forms, surrogates
        // and code points above U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) second_low = 0xA0;
            if (lead == 0xED) second_high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) second_low = 0x90;
            if (lead == 0xF4) second_high = 0x8F;
        }
        std::size_t taken = 1;
        while (length != 0 && taken < length && i + taken < bytes.size()) {
            unsigned char next = byte(i + taken);
            unsigned char low = taken == 1 ? second_low : 0x80;
            unsigned char high = taken == 1 ? second_high : 0xBF;
            if (next < low || next > high) break;
            ++taken;
        }
        // A sequence that breaks or is cut short replaces only the bytes taken so far: E2 82
        // followed by 'A' gives one U+FFFD, and 'A' is then read again as its own character.
        if (length != 0 && taken == length) {
            out.append(bytes.substr(i, length));
        } else {
            out.append(replacement);
        }
        i += taken;
    }
    return out;
}

// The name the request asks for: the path without query or fragment, one trailing "/" dropped,
// percent-decoded, and without its leading "/"; the empty path asks for "index.html".
std::string requested_name(std::string_view request_path) {
    // For "/cat/?v=4" the path is "/cat/", then "/cat", and the name "cat"; "/" and "?x" both
    // leave nothing and so ask for index.html.
    std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
    if (path.ends_with('/')) path.remove_suffix(1);
    // Decoding first means "%2F" becomes a real '/' that key_of later splits on.
    std::string decoded = replace_invalid_utf8(percent_decode(path));
    if (decoded.empty()) return "index.html";
    if (decoded.starts_with('/')) decoded.erase(0, 1);
    return decoded;
}

// "/" followed by the name's non-empty segments joined with "/".
std::string key_of(std::string_view name) {
    std::string key;
    std::size_t start = 0;
    // Empty segments are skipped, so "a//b/" gives "/a/b" and an empty name gives "/"; start
    // passes the end only after the last segment.
    while (start <= name.size()) {
        std::size_t end = std::min(name.find('/', start), name.size());
        if (end > start) {
            key += '/';
            key.append(name.substr(start, end - start));
        }
        start = end + 1;
    }
    return key.empty() ? "/" : key;
}

std::string extension_of(std::string_view name) {
    // A name with no dot yields itself lowercased, so "README" is checked against the tables as
    // "readme", and "Logo.PNG" gives "png".
    std::size_t dot = name.rfind('.');
    std::string extension(dot == std::string_view::npos ? name : name.substr(dot + 1));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

struct FixedType {
    std::string_view extension;
    std::string_view type;
};

constexpr std::array fixed_types{
    FixedType{"css", "text/css"},          FixedType{"less", "text/css"},
    FixedType{"sass", "text/css"},         FixedType{"styl", "text/css"},
    FixedType{"csv", "text/csv"},          FixedType{"html", "text/html"},
    FixedType{"js", "text/javascript"},    FixedType{"mjs", "text/javascript"},
    FixedType{"json", "application/json"}, FixedType{"jsonld", "application/ld+json"},
    FixedType{"svg", "image/svg+xml"},     FixedType{"txt", "text/plain"},
};

constexpr std::array fallback_types{
    FixedType{"bin", "application/octet-stream"},
    FixedType{"ico", "image/vnd.microsoft.icon"},
    FixedType{"mp4", "video/mp4"},
    FixedType{"rtf", "application/rtf"},
};

// Content that starts with `start` and, when `also` is given, holds `also` at byte `at`.
struct Signature {
    std::string_view type;
    std::string_view start;
    std::size_t at = 0;
    std::string_view also = {};

    bool matches(std::string_view content) const {
        return content.starts_with(start) &&
               (also.empty() ||
                (content.size() >= at + also.size() && content.substr(at, also.size()) == also));
    }
};

// Checked in this order. Only binary formats are listed, so no signature ever names text/plain
// (a text guess would give way to the extension rule anyway).
const std::array signatures{
    Signature{"image/png", "\x89PNG\r\n\x1A\n"sv},
    Signature{"image/jpeg", "\xFF\xD8\xFF"sv},
    Signature{"image/gif", "GIF87a"sv},
    Signature{"image/gif", "GIF89a"sv},
    Signature{"image/webp", "RIFF"sv, 8, "WEBP"sv},
    Signature{"audio/x-wav", "RIFF"sv, 8, "WAVE"sv},
    Signature{"audio/mpeg", "ID3"sv},
    Signature{"audio/mpeg", "\xFF\xFB"sv},
    Signature{"audio/mpeg", "\xFF\xF2"sv},
    Signature{"audio/mpeg", "\xFF\xF3"sv},
    Signature{"audio/ogg", "OggS"sv},
    Signature{"audio/x-flac", "fLaC"sv},
    Signature{"font/woff", "wOFF"sv},
    Signature{"font/woff2", "wOF2"sv},
    Signature{"application/pdf", "%PDF-"sv},
    Signature{"application/wasm", "\0asm"sv},
};

// Extension rules for text formats win over content, signatures win over the binary extension
// fallbacks, and text/html is the last resort: a ".bin" holding PNG bytes is image/png, while a
// ".txt" is text/plain whatever it holds.
std::string content_type(std::string_view name, std::string_view content) {
    // The extension comes from the requested name, not from the key that matched: a request for
    // "/about" served from "/about.html" yields the extension "about".
    std::string extension = extension_of(name);
    for (const FixedType& fixed : fixed_types) {
        if (fixed.extension == extension) return std::string(fixed.type);
    }
    for (const Signature& signature : signatures) {
        if (signature.matches(content)) return std::string(signature.type);
    }
    for (const FixedType& fallback : fallback_types) {
        if (fallback.extension == extension) return std::string(fallback.type);
    }
    return "text/html";
}

} // namespace

std::optional<std::string> asset_bytes(const AssetTable& table, std::string_view key) {
    // This binary search is correct only while the entries are ordered by the same bytewise
    // string_view comparison used here.
    auto found = std::lower_bound(
        table.entries.begin(), table.entries.end(), key,
        [](const AssetEntry& entry, std::string_view wanted) { return entry.key < wanted; });
    // lower_bound gives the first key not below the wanted one, so an equality check is still
    // needed to tell a hit from its neighbour.
    if (found == table.entries.end() || found->key != key) return std::nullopt;
    return decompress(found->key, found->data, found->size);
}

AssetResponse serve_asset(const AssetTable& table, std::string_view request_path) {
    std::string name = requested_name(request_path);
    // The table is the only source: a name with ".." segments can only ever match a key, and
    // no key holds one, so such a request falls through to the cat page like any other miss.
    const std::array candidates{key_of(name), key_of(name + ".html"), key_of(name + "/index.html"),
                                std::string("/index.html")};
    try {
        // Candidates are tried in order, so "/about" looks for "/about", "/about.html",
        // "/about/index.html", then "/index.html"; the 500 for a miss comes only when none of them
        // exists.
        for (const std::string& key : candidates) {
            if (std::optional<std::string> bytes = asset_bytes(table, key)) {
                std::string type = content_type(name, *bytes);
                return {200, std::move(type), std::move(*bytes)};
            }
        }
        return {500, "text/plain", "no asset answers " + std::string(request_path)};
    } catch (const std::runtime_error& error) {
        return {500, "text/plain", error.what()};
    }
}
