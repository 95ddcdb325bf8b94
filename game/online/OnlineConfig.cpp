/*
 * Keeps the online settings in one process-wide record behind a mutex and decides by text alone
 * which web-server addresses are acceptable. The getters return copies made under the lock, so no
 * caller holds a reference into the record while another thread changes it. Loading from the
 * environment and resetting both go through the setters, so slash trimming and the masking of the
 * secret apply there too. The address check uses no stored state and contacts nobody.
 */
#include "game/online/OnlineConfig.h"

#include "game/online/GameHttpClient.h"
#include "game/online/LogMask.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

// The build's settings (NOCTURNA_CONFIG_HOST, NOCTURNA_SERVER_ADDRESS);
// none by default: such a build plays offline and contacts nobody.
#ifndef NOCTURNA_CONFIG_HOST_DEFAULT
#define NOCTURNA_CONFIG_HOST_DEFAULT ""
#endif
#ifndef NOCTURNA_SERVER_ADDRESS_DEFAULT
#define NOCTURNA_SERVER_ADDRESS_DEFAULT ""
#endif
// Development credentials (11 and 9 characters); a release build defines its own.
#ifndef NOCTURNA_CLIENT_ID_DEFAULT
#define NOCTURNA_CLIENT_ID_DEFAULT "nocturnaapp"
#endif
#ifndef NOCTURNA_CLIENT_SECRET_DEFAULT
#define NOCTURNA_CLIENT_SECRET_DEFAULT "devsecret"
#endif

namespace {

// The mutex guards the four strings. It is not recursive, so a function that holds it must not
// call one of the public getters or setters.
struct Values {
    std::mutex mutex;
    std::string configHost = NOCTURNA_CONFIG_HOST_DEFAULT;
    std::string serverAddress = NOCTURNA_SERVER_ADDRESS_DEFAULT;
    std::string clientId = NOCTURNA_CLIENT_ID_DEFAULT;
    std::string clientSecret = NOCTURNA_CLIENT_SECRET_DEFAULT;
    // Registers the built-in secret during construction, before a getter can hand it to code that
    // logs.
    Values() { LogMask::addSecret(clientSecret); }
};

// Built on the first call; C++ makes this initialisation thread-safe, so two threads arriving
// together still share one record.
Values& values() {
    static Values v;
    return v;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Removes every trailing slash, since kConfigPath begins with its own: "host//" becomes "host" and
// the joined URL has a single slash there.
std::string stripSlash(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower() is undefined for negative values,
    // which a plain char may hold for bytes above 0x7f.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The host part of "scheme://[userinfo@]host[:port][/...]".
std::string hostOf(const std::string& rest) {
    size_t end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    // Everything up to the last '@' is user information, not host: "localhost@other:80/x" gives
    // "other", so the loopback test sees the real target.
    size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    // An IPv6 address contains colons itself, so its brackets delimit it: "[::1]:8080" gives
    // "::1". An unclosed bracket gives an empty host, which both branches of the address check
    // refuse.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        return close == std::string::npos ? std::string() : authority.substr(1, close - 1);
    }
    size_t colon = authority.find(':');
    return authority.substr(0, colon);
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    in_addr v4{};
    // The address arrives in network byte order; after ntohl() the top byte is the first number of
    // the dotted form, so the whole 127 block matches.
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

} // namespace

std::string OnlineConfig::configHost() {
    std::lock_guard<std::mutex> lock(values().mutex);
    return values().configHost;
}
std::string OnlineConfig::defaultServerAddress() {
    std::lock_guard<std::mutex> lock(values().mutex);
    return values().serverAddress;
}
std::string OnlineConfig::clientId() {
    std::lock_guard<std::mutex> lock(values().mutex);
    return values().clientId;
}
std::string OnlineConfig::clientSecret() {
    std::lock_guard<std::mutex> lock(values().mutex);
    return values().clientSecret;
}

void OnlineConfig::setConfigHost(const std::string& baseUrl) {
    std::lock_guard<std::mutex> lock(values().mutex);
    values().configHost = stripSlash(baseUrl);
}
void OnlineConfig::setDefaultServerAddress(const std::string& baseUrl) {
    std::lock_guard<std::mutex> lock(values().mutex);
    values().serverAddress = stripSlash(baseUrl);
}
void OnlineConfig::setClientCredentials(const std::string& id, const std::string& secret) {
    // Registered before the new secret is stored, so no getter can return it unmasked.
    LogMask::addSecret(secret);
    std::lock_guard<std::mutex> lock(values().mutex);
    values().clientId = id;
    values().clientSecret = secret;
}

std::string OnlineConfig::configUrl() { return configHost() + kConfigPath; }

void OnlineConfig::loadFromEnvironment() {
    const std::string host = env("NOCTURNA_CONFIG_HOST");
    if (!host.empty()) setConfigHost(host);
    const std::string id = env("NOCTURNA_CLIENT_ID");
    const std::string secret = env("NOCTURNA_CLIENT_SECRET");
    if (!id.empty() || !secret.empty()) {
        // When just one of the pair is given, the other is read back and stored again. Those
        // getters finish and release the mutex before setClientCredentials() takes it.
        setClientCredentials(id.empty() ? clientId() : id, secret.empty() ? clientSecret() : secret);
    }
    const std::string ca = env("NOCTURNA_CA_FILE");
    if (!ca.empty()) GameHttpClient::setCaFile(ca);
}

void OnlineConfig::resetToDefaults() {
    setConfigHost(NOCTURNA_CONFIG_HOST_DEFAULT);
    setDefaultServerAddress(NOCTURNA_SERVER_ADDRESS_DEFAULT);
    setClientCredentials(NOCTURNA_CLIENT_ID_DEFAULT, NOCTURNA_CLIENT_SECRET_DEFAULT);
}

bool OnlineConfig::isAcceptableServerAddress(const std::string& url) {
    const std::string l = lower(url);
    for (char c : url) {
        // Refuses spaces and control characters anywhere in the URL; the cast lets bytes above
        // 0x7f pass this test instead of counting as negative.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    }
    if (l.rfind("https://", 0) == 0) return !hostOf(url.substr(8)).empty();
    if (l.rfind("http://", 0) == 0) return isLoopbackHost(lower(hostOf(url.substr(7))));
    return false;
}
