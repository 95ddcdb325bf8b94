#pragma once
// Keeps secrets out of the log. Every line the online code logs about a
// URL, a header or a body goes through apply(): the values registered with
// addSecret() (the client secret, the Basic credentials, access tokens, the
// social network's token) are replaced by "***", and so are the value after
// "access_token=" in a URL, the value of an "Authorization:" header line and
// the values of the "access_token" and "accessToken" members of a JSON text.

#include <string>

class LogMask {
public:
    static constexpr const char* kHidden = "***";

    // Values shorter than 4 bytes are not registered (they would mask
    // ordinary words); the most recent 256 values are kept.
    static void addSecret(const std::string& value);
    static std::string apply(const std::string& text);
    static void clear();
};
