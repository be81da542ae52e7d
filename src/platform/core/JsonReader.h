#pragma once
// The one way JSON from outside files enters the game. Every failure of the library (bad syntax, a number that
// overflows, bad UTF-8, running out of memory) becomes an error text instead of an exception. Nesting is bounded,
// because copying, comparing and writing a value all recurse. Objects are built in linear time: the member order
// of the file is kept, and a repeated key replaces the earlier value in its place, as the library's own parser does.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/FieldCodec.h"

namespace lip {

struct JsonReadLimits {
    // Larger files are refused without being read.
    std::uintmax_t maxBytes = 64u << 20;
    // Arrays and objects inside one another, the top level counting as 1.
    int maxDepth = 1024;
};

// On failure: nullopt and *error says why ("not valid JSON: ...", "nested deeper than ...").
std::optional<Json> ParseJsonText(std::string_view text, std::string* error, const JsonReadLimits& limits = {});

// Reads and parses a file; *error starts with the file's name.
std::optional<Json> ReadJsonFile(const std::filesystem::path& file, std::string* error,
                                 const JsonReadLimits& limits = {});

}  // namespace lip
