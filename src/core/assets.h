// The pages and media built into the program, and the answers the page server gives from them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// One asset: its path ("/sounds/classic/1.wav") and its bytes, brotli-compressed on their own.
struct AssetEntry {
    std::string_view key;
    const unsigned char* data;
    std::size_t size;
};

// Sorted by key; keys match exactly and case-sensitively.
struct AssetTable {
    std::span<const AssetEntry> entries;
};

// The table packed from web/ when the program was built.
const AssetTable& embedded_assets();

// The decompressed bytes of an asset, or nullopt when no asset has that key.
// Throws std::runtime_error when the stored data does not decompress.
std::optional<std::string> asset_bytes(const AssetTable& table, std::string_view key);

struct AssetResponse {
    int status;
    std::string content_type;
    std::string body;
};

// Answers a request of the program's own origin. `request_path` is the path of the request
// address as the web view gives it, possibly with a query and a fragment ("/cat/embed.js?v=4").
// Only table entries are ever served: nothing is read from disk.
AssetResponse serve_asset(const AssetTable& table, std::string_view request_path);
