#pragma once
// The build's settings of the online services: where the remote
// configuration document is fetched, the web server's default address (the
// remote configuration may move it), and the client credentials of the
// token request. Each has a built-in default (a build may define
// NOCTURNA_CONFIG_HOST_DEFAULT, NOCTURNA_SERVER_ADDRESS_DEFAULT, set from
// the CMake settings NOCTURNA_CONFIG_HOST and NOCTURNA_SERVER_ADDRESS and
// empty unless they are given, NOCTURNA_CLIENT_ID_DEFAULT,
// NOCTURNA_CLIENT_SECRET_DEFAULT); on the
// desktop the environment overrides them at start (loadFromEnvironment):
// NOCTURNA_CONFIG_HOST, NOCTURNA_CLIENT_ID, NOCTURNA_CLIENT_SECRET and
// NOCTURNA_CA_FILE (a CA bundle for a development server's certificate).
//
// The client secret is registered with LogMask the moment it is known.

#include <string>

class OnlineConfig {
public:
    // Appended to the configuration host.
    static constexpr const char* kConfigPath = "/Nocturna/Android/161/data.json";

    static std::string configHost();
    static std::string defaultServerAddress();
    static std::string clientId();
    static std::string clientSecret();

    static void setConfigHost(const std::string& baseUrl);
    static void setDefaultServerAddress(const std::string& baseUrl);
    static void setClientCredentials(const std::string& id, const std::string& secret);

    // The configuration document's full URL.
    static std::string configUrl();

    // Reads the four variables above; unset or empty ones keep the current
    // value.
    static void loadFromEnvironment();
    // Back to the build's defaults (tests).
    static void resetToDefaults();

    // True for an https URL, or an http URL whose host is a loopback
    // address (127.0.0.0/8, ::1, localhost): the only web-server addresses
    // the remote configuration may switch to.
    static bool isAcceptableServerAddress(const std::string& url);
};
