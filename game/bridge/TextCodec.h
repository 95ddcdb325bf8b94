#pragma once
// UTF-8 <-> UTF-16 for texts crossing to Java. Java's own "modified UTF-8"
// differs from real UTF-8 for characters outside the BMP and for NUL, so
// the bridge passes UTF-16 instead. Malformed input becomes U+FFFD rather
// than reaching the VM.

#include <string>

std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const char16_t* text, size_t length);
inline std::string utf16ToUtf8(const std::u16string& text) { return utf16ToUtf8(text.data(), text.size()); }
