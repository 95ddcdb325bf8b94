/*
 * Parses into a local value and moves it to the caller's only on success, so a half-built tree
 * never gets out. Anything thrown as a std::exception becomes an ordinary failure with its text as
 * the report.
 */
#include "engine/core/JsonRead.h"

#include <exception>
#include <memory>

namespace engine {

bool readJson(const Json::CharReaderBuilder& builder, const std::string& text, Json::Value& out,
              std::string& error) {
    error.clear();
    out = Json::Value();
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
        // Keeps the promise that a false result comes with a report, even a blank one.
        if (error.empty()) error = "not valid JSON";
        return false;
    }
    out = std::move(root);
    return true;
}

bool readJson(const std::string& text, Json::Value& out, std::string& error) {
    return readJson(Json::CharReaderBuilder(), text, out, error);
}

} // namespace engine
