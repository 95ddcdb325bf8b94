#pragma once
// One way to read a JSON text for the whole program. JsonCpp's reader throws
// (instead of answering false) on a text nested deeper than its stack limit
// and on a few other malformed inputs; here every such throw is simply a
// text that does not parse, so no file, answer or snapshot can abort the
// program.
//
// Below it, the typed reads for JSON that came from outside (a server's
// answer, a downloaded document, a friend's record): each gives the value,
// or nothing when the member is missing, holds another type, or lies out of
// the range asked for. None of them throws, whatever the document holds
// (2^64-1 where an int was expected, 1e300, a text, an array...).

#include <json/reader.h>
#include <json/value.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// Parses `text` with the settings of `builder` into `out`. On failure `out`
// is left null and `error` holds the reader's report.
bool readJson(const Json::CharReaderBuilder& builder, const std::string& text, Json::Value& out,
              std::string& error);

// The same with the reader's default settings.
bool readJson(const std::string& text, Json::Value& out, std::string& error);

// The reader for bytes from outside (answers, downloaded documents, a
// friend's records): the default settings, nested at most
// kMaxOutsideJsonDepth deep and at most kMaxOutsideJsonBytes long. A deeper
// or longer text, like any malformed one, is a text that does not parse,
// with `error` saying why; the depth is checked in one flat scan before the
// reader recurses, so no text costs a frame more than a few milliseconds.
constexpr int kMaxOutsideJsonDepth = 64;
constexpr size_t kMaxOutsideJsonBytes = 1u << 20;
bool readOutsideJson(const std::string& text, Json::Value& out, std::string& error);

// `object`'s member `key`, or null when `object` is not an object or has no
// such member (JsonCpp's own operator[] throws on an array or a number).
const Json::Value& jsonMember(const Json::Value& object, const char* key);

// A whole number (40 and 40.0 alike) within [lo, hi].
std::optional<int64_t> jsonInt64(const Json::Value& v, int64_t lo = INT64_MIN, int64_t hi = INT64_MAX);
std::optional<int> jsonInt(const Json::Value& v, int lo = INT_MIN, int hi = INT_MAX);
// A JSON text (a number is not taken as one).
std::optional<std::string> jsonText(const Json::Value& v);
// A JSON true or false.
std::optional<bool> jsonFlag(const Json::Value& v);

// The same, of a member.
inline std::optional<int64_t> jsonInt64(const Json::Value& object, const char* key, int64_t lo = INT64_MIN,
                                        int64_t hi = INT64_MAX) {
    return jsonInt64(jsonMember(object, key), lo, hi);
}
inline std::optional<int> jsonInt(const Json::Value& object, const char* key, int lo = INT_MIN, int hi = INT_MAX) {
    return jsonInt(jsonMember(object, key), lo, hi);
}
inline std::optional<std::string> jsonText(const Json::Value& object, const char* key) {
    return jsonText(jsonMember(object, key));
}
inline std::optional<bool> jsonFlag(const Json::Value& object, const char* key) {
    return jsonFlag(jsonMember(object, key));
}

} // namespace engine
