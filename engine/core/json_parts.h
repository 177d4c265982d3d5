#pragma once
// Parses a large JSON document in parts on a few threads. A level's scene
// file is a megabyte, nearly all of it one list (its objects); the list's
// entries are parsed side by side and put back in order, so the document is
// the one a plain parse gives. Anything out of the ordinary (a small file,
// an error, a list under a repeated or escaped name) takes the plain parse,
// which also gives its errors exactly as before.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace engine::content {

/// Throws what nlohmann::json::parse(text) would throw.
nlohmann::json parseJsonInParts(const std::string& text);

/// Below this many bytes a document is parsed in one go.
inline constexpr size_t kJsonPartsMinBytes = 256 * 1024;

}  // namespace engine::content
