#pragma once
// Small text helpers for the readers of our own files and command lines.

#include <string>

namespace engine {

// `s` without the `blanks` at either end ("" when it holds nothing else).
inline std::string trim(const std::string& s, const char* blanks = " \t\r") {
    const auto b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

} // namespace engine
