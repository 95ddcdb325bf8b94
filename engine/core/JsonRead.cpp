/*
 * Turns JSON text into values in two stages, parsing and then typed reads, and reports failures
 * through return values. Both parsing entry points end in the readJson that takes a builder, which
 * catches what the reader throws. readOutsideJson first checks length, then nesting, so an
 * oversized text is refused before it is scanned. The typed reads take a parsed value and answer
 * nullopt on a mismatch; a missing member reaches them as JSON null, which they also refuse.
 */
#include "engine/core/JsonRead.h"

#include <cmath>
#include <exception>
#include <memory>

namespace engine {

bool readJson(const Json::CharReaderBuilder& builder, const std::string& text, Json::Value& out,
              std::string& error) {
    error.clear();
    out = Json::Value();
    // Parsing fills a local value, so a text that fails halfway leaves no partial result in `out`.
    Json::Value root;
    bool ok = false;
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        ok = reader->parse(text.data(), text.data() + text.size(), &root, &error);
    } catch (const std::exception& e) {
        ok = false;
        error = e.what();
    }
    if (!ok) {
        if (error.empty()) error = "not valid JSON";
        return false;
    }
    out = std::move(root);
    return true;
}

bool readJson(const std::string& text, Json::Value& out, std::string& error) {
    return readJson(Json::CharReaderBuilder(), text, out, error);
}

namespace {

// How deep arrays and objects nest, without recursion; strings are skipped
// with their escapes. Run before the reader, so a deep text costs one scan.
bool nestsWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Steps over the escaped character, so \" does not end the string and brackets after
            // it stay uncounted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 64, the 65th bracket open at once ends the scan.
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

bool readOutsideJson(const std::string& text, Json::Value& out, std::string& error) {
    if (text.size() > kMaxOutsideJsonBytes) {
        out = Json::Value();
        error = "longer than " + std::to_string(kMaxOutsideJsonBytes) + " bytes";
        return false;
    }
    if (!nestsWithin(text, kMaxOutsideJsonDepth)) {
        out = Json::Value();
        error = "nested deeper than " + std::to_string(kMaxOutsideJsonDepth) + " levels";
        return false;
    }
    Json::CharReaderBuilder builder;
    // A value inside the 64th level takes a reader stack entry of its own, hence 65.
    builder.settings_["stackLimit"] = kMaxOutsideJsonDepth + 1;
    return readJson(builder, text, out, error);
}

const Json::Value& jsonMember(const Json::Value& object, const char* key) {
    if (!object.isObject() || !key) return Json::Value::nullSingleton();
    // The result points into `object`, so the returned reference lasts only as long as that value
    // stays unchanged.
    const Json::Value* v = object.find(key, key + std::char_traits<char>::length(key));
    return v ? *v : Json::Value::nullSingleton();
}

std::optional<int64_t> jsonInt64(const Json::Value& v, int64_t lo, int64_t hi) {
    int64_t n = 0;
    switch (v.type()) {
    case Json::intValue: n = v.asInt64(); break;
    case Json::uintValue:
        // Refuses 2^64-1 here; the cast below would turn it into -1.
        if (v.asUInt64() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        n = static_cast<int64_t>(v.asUInt64());
        break;
    case Json::realValue: {
        const double d = v.asDouble();
        // 2^63 itself is not an int64; -2^63 is.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        // The checks above make this cast exact: 40.0 gives 40, while 40.5 has already been
        // refused.
        n = static_cast<int64_t>(d);
        break;
    }
    default: return std::nullopt;
    }
    if (n < lo || n > hi) return std::nullopt;
    return n;
}

std::optional<int> jsonInt(const Json::Value& v, int lo, int hi) {
    const std::optional<int64_t> n = jsonInt64(v, lo, hi);
    if (!n) return std::nullopt;
    // Cannot truncate, because `lo` and `hi` are themselves ints.
    return static_cast<int>(*n);
}

std::optional<std::string> jsonText(const Json::Value& v) {
    if (!v.isString()) return std::nullopt;
    return v.asString();
}

std::optional<bool> jsonFlag(const Json::Value& v) {
    if (!v.isBool()) return std::nullopt;
    return v.asBool();
}

} // namespace engine
