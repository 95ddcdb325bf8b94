#pragma once
// The platform-version query of the other mobile build. On this platform
// there is no such system to compare with: every comparison is false and
// the device text is empty.

#include <string>

class CheckiOSVersionCaller {
public:
    static bool systemVersionEqualTo(const std::string& version);
    static bool systemVersionGreaterThan(const std::string& version);
    static bool systemVersionGreaterThanOrEqualTo(const std::string& version);
    static bool systemVersionLessThan(const std::string& version);
    static bool systemVersionLessThanOrEqualTo(const std::string& version);
    static std::string getiOSSystemDevice();
};
