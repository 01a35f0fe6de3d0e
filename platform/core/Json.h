// JSON files as level designers write them: read with the line and column of a syntax error
// and with repeated keys refused (the parser would silently keep the last one), written back
// with 2-space indentation and whatever fits in 100 columns kept on one line, as designers
// write it. Objects keep the order of their keys, so a file that is read and written again
// changes only where it was edited.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

using Json = nlohmann::ordered_json;

// How deep lists and objects may nest in a file that is read; deeper input is refused while
// it is parsed, before any tree is built.
inline constexpr std::size_t kMaxJsonDepth = 128;

// Parses `path`; on failure appends one line per problem to `errors` ("file: line L, column C: ...").
// Repeated keys, nesting deeper than kMaxJsonDepth and numbers beyond double range are errors.
// With `textHash`, the path and the text read are mixed into it (hashText).
std::optional<Json> readJsonFile(const std::string& path, std::vector<std::string>& errors,
                                 std::uint64_t* textHash = nullptr);
// Mixes `bytes` into a running 64-bit hash: quick (eight bytes a step), for telling files
// apart, not for secrets.
std::uint64_t hashText(std::uint64_t hash, std::string_view bytes);
std::optional<Json> parseJson(std::string_view text, const std::string& fileForErrors,
                              std::vector<std::string>& errors);

// Empties a document from its leaves up, several times quicker than its destructor on a large
// one (which first moves every value onto a stack of its own, to survive any depth): for a
// read level's thousands of pieces the tree is otherwise a good part of the load. Deeper than
// kMaxJsonDepth (only a tree made in code can be) the destructor takes over.
void releaseJson(Json& doc);

// Pretty text of a document: 2 spaces per level, short values on one line, ending in a newline.
std::string formatJson(const Json& value);
// Writes through a temporary file, so that a failed write never leaves half a file.
bool writeJsonFile(const std::string& path, const Json& value, std::vector<std::string>& errors);

// The shortest number that reads back as exactly `value` (integral values as integers).
Json jsonNumber(float value);
// A value as an error message quotes it: its JSON text, shortened when long.
std::string quoteJson(const Json& value);

} // namespace sf
