#pragma once
// 32 hexadecimal digits from the system's random device: the service's
// access tokens and the stand-in social network's session secrets.

#include <cstdint>
#include <mutex>
#include <random>
#include <string>

inline std::string randomHex32() {
    static std::mutex m;
    static std::random_device rd;
    std::lock_guard<std::mutex> lock(m);
    static const char* hex = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < 4; ++i) {
        uint32_t r = rd();
        for (int k = 0; k < 8; ++k) {
            t += hex[r & 15];
            r >>= 4;
        }
    }
    return t;
}
