#pragma once
// The desktop stand-in for the Android side: answers every operation the
// game calls on "com/dizoridizaz/nocturna/FacebookController" and
// "com/dizoridizaz/nocturna/Nocturna" without Java.
//
// - device facts come from the OS (model from DMI or uname, system version
//   from os-release or uname, language and country from the locale
//   variables, the UTC offset of the local time zone);
// - the application version is the build's;
// - the social network is the stand-in DesktopSocial when one is set
//   (setSocial), otherwise there is never a session;
// - the crash reporter's log is "nocturna.log" in the user data folder
//   (and stderr when verbose); analytics events are appended as JSON lines
//   to "analytics.jsonl" there; notifications and rating requests are
//   logged.
// - what the desktop cannot do is said, not swallowed: feedback opens the
//   desktop's mail handler on a "mailto:" address (when allowed) and the
//   player is told where to write; sharing and logging in, which need the
//   social network, tell the player that this game has none. The words go
//   to the notice sink the game installs (nothing is shown without one).
// Until files are switched on (the desktop game does that at start, tests
// and tools do not) log lines go to stderr and analytics only to the log.
// Unknown methods answer the zero value, as a missing Java method would.

#include "game/bridge/JavaBridge.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class DesktopSocial;

// Where players' feedback goes: a build setting (-DNOCTURNA_FEEDBACK_ADDRESS=...).
#ifndef NOCTURNA_FEEDBACK_ADDRESS
#define NOCTURNA_FEEDBACK_ADDRESS "feedback@nocturna.example"
#endif

class DesktopBridge : public JavaBackend {
public:
    // The stand-in social network that answers the controller's operations
    // (null: none, no session ever).
    static void setSocial(std::shared_ptr<DesktopSocial> social);
    static std::shared_ptr<DesktopSocial> social();

    struct Options {
        bool writeFiles = false; // the log file and the analytics file
        bool verbose = false;    // log lines to stderr as well as to the file
        bool openMail = false;   // feedback starts the desktop's mail handler (xdg-open)
        // Where feedback is written to (a setting; NOCTURNA_FEEDBACK_ADDRESS
        // overrides it for the desktop game).
        std::string feedbackAddress = kDefaultFeedbackAddress;
        // Shows the player a short message (the game's notice).
        std::function<void(const std::string&)> notice;
    };
    static constexpr const char* kDefaultFeedbackAddress = NOCTURNA_FEEDBACK_ADDRESS;
    static constexpr const char* kNoSocialShare =
        "Nothing was shared: this desktop game has no social network to share with.";
    static constexpr const char* kNoSocialLogin =
        "Logging in needs the social network, which this desktop game does not have.";

    static constexpr const char* kLogFileName = "nocturna.log";
    static constexpr const char* kAnalyticsFileName = "analytics.jsonl";
    // The log file is rotated to "nocturna.log.1" past this size.
    static constexpr int64_t kMaxLogBytes = 4 * 1024 * 1024;

    DesktopBridge() = default;
    explicit DesktopBridge(Options options) : options_(options) {}

    JavaValue call(const JavaCall& call) override;

    // Installs a desktop bridge with these options as the JavaBridge backend
    // and CorvelLog as the engine's log sink: what the desktop game does at
    // start.
    static void start(Options options);

    // An address fit for a "mailto:" link (letters, digits and . _ % + - around
    // one @); anything else is not used.
    static bool isPlainMailAddress(const std::string& address);
    // The notice feedback gives: where to write, and whether the mail
    // program was asked to open.
    static std::string feedbackNotice(const std::string& address, bool mailOpened);
    // Starts a program (argv[0], looked up on PATH) with its input, output
    // and errors on /dev/null, and reaps it when it ends; false when it
    // could not start.
    static bool spawnQuietly(char* const argv[]);

    // Device facts, as answered to the game.
    static std::string deviceModel();
    static std::string systemVersion();
    static std::string deviceLanguage();
    static std::string deviceCountry();
    static float timeZoneHours();
    // Whether a network interface other than loopback is up; the variable
    // NOCTURNA_CONNECTIVITY (1 or 0) overrides it, e.g. to play online with
    // a local server on a machine without a network.
    static bool hasConnectivity();
    // The two device ids the Android side supplies: made once per profile
    // (random, kept in the saved game) when the saved game has none.
    static void supplyDeviceIds();

private:
    JavaValue facebookCall(const JavaCall& call);
    JavaValue activityCall(const JavaCall& call);
    void say(const std::string& text) const;
    void feedback();
    void writeLog(const std::string& line);
    void recordEvent(const JavaCall& call);

    Options options_;
    std::mutex fileMutex_;
};
