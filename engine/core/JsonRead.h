#pragma once
// One way to read a JSON text for the whole program. JsonCpp's reader throws
// (instead of answering false) on a text nested deeper than its stack limit
// and on a few other malformed inputs; here every such throw is simply a
// text that does not parse, so no file, answer or snapshot can abort the
// program.

#include <json/reader.h>
#include <json/value.h>

#include <string>

namespace engine {

// Parses `text` with the settings of `builder` into `out`. On failure `out`
// is left null and `error` holds the reader's report.
bool readJson(const Json::CharReaderBuilder& builder, const std::string& text, Json::Value& out,
              std::string& error);

// The same with the reader's default settings.
bool readJson(const std::string& text, Json::Value& out, std::string& error);

} // namespace engine
