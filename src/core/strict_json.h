// Readers of JSON that refuse what the library would otherwise accept silently.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

// Parses JSON text, refusing what the library would accept silently: a repeated key in any object
// (the library keeps the last one) and nesting deeper than shell::max_json_depth. A discarded
// value for a refused or invalid text.
nlohmann::json parse_strict(std::string_view text);

// A JSON integer in the signed 64-bit range; "4.0" and "1e2" are fractional in form and refused.
bool read_int64(const nlohmann::json& value, int64_t& out);

// A non-negative JSON integer up to 4294967295.
bool read_uint32(const nlohmann::json& value, uint32_t& out);
