/*
 * Answers on the desktop the calls the game makes to its Java side, as the backend behind
 * JavaBridge. A call is checked against the known operations, then goes to the social-network
 * branch or the activity branch by its class path; what has no desktop counterpart ends in a log
 * line, a notice to the player or the zero value. Log lines take the same road: CorvelLog sends
 * them through JavaBridge as logCrashLytics, and they end in writeLog. The log and the event file
 * share one mutex, so code that holds it must not log through CorvelLog.
 */
#include "game/bridge/DesktopBridge.h"
#include "engine/core/Text.h"

#include "engine/platform/Platform.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/CppCaller.h"
#include "game/bridge/DesktopSocial.h"
#include "game/bridge/JavaOperations.h"

#include <json/value.h>
#include <json/writer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#ifndef NOCTURNA_VERSION
#define NOCTURNA_VERSION "0.0.0"
#endif

namespace {

namespace fs = std::filesystem;

// A value read from a file or a command: without blanks, line ends or quotes.
std::string trim(const std::string& s) { return engine::trim(s, " \t\r\n\"'"); }

// A file that is missing or unreadable gives an empty string, which callers take as "try the next
// source".
std::string firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return trim(line);
}

// The "=" is part of the comparison at the line's start, so NAME matches neither PRETTY_NAME= nor
// a longer key such as NAME_X=. The second path is read when the first is missing or lacks the
// field.
std::string osReleaseField(const std::string& name) {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, name.size() + 1, name + "=") == 0) return trim(line.substr(name.size() + 1));
        }
    }
    return std::string();
}

// "de_AT.UTF-8@euro" -> language "de", country "AT".
std::string localeName() {
    // In POSIX order of precedence; a variable that is set but empty counts as unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return std::string();
}

// Appends to a file of the player's data folder, readable by the player only.
FILE* openForAppend(const std::string& path) {
    // The mode counts only when the file is created. O_CLOEXEC keeps the descriptor out of the
    // mail program spawned below.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "a");
    // A failed fdopen leaves the descriptor open, so it has to be closed here.
    if (!f) ::close(fd);
    return f;
}

std::string argText(const JavaArg& a) {
    switch (a.kind) {
    case JavaArg::Kind::Int: return std::to_string(a.i);
    case JavaArg::Kind::Bool: return a.z ? "true" : "false";
    // A null text prints as a bare null, so the log tells it from the quoted text "null".
    case JavaArg::Kind::Text: return a.text ? std::string("\"") + a.text + "\"" : std::string("null");
    }
    return std::string();
}

std::string describe(const JavaCall& call) {
    std::string s = call.method;
    s += "(";
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (i) s += ", ";
        s += argText(call.args[i]);
    }
    s += ")";
    return s;
}

// Names matched here go to the analytics file through recordEvent; a name missing from the list
// ends as a plain log line in activityCall.
bool isEvent(const char* method) {
    static const char* const kEvents[] = {"uniqueUsersRatingPopUpEvent", "uniqueUsersAcceptedPopUpEvent",
                                          "numberOfStarsEvent", "flurryEvent", "levelDesignEvent",
                                          "levelEvent", "levelScore"};
    for (const char* e : kEvents)
        if (std::strcmp(e, method) == 0) return true;
    return false;
}

bool is(const JavaCall& call, const char* method) { return std::strcmp(call.method, method) == 0; }

} // namespace

// The backend goes in before the log sink, because an engine line logged after install() travels
// through JavaBridge and needs this bridge to take it.
void DesktopBridge::start(Options options) {
    JavaBridge::setBackend(std::make_shared<DesktopBridge>(options));
    CorvelLog::install();
}

JavaValue DesktopBridge::call(const JavaCall& call) {
    const JavaOperation* op = findJavaOperation(call.classPath, call.method);
    // The signature has to match too, so a call with the wrong argument types never reaches a
    // branch that reads its arguments. If logCrashLytics itself is refused, CorvelLog's thread
    // flag sends the line below to stderr instead of looping.
    if (!op || call.signature != op->signature) {
        CorvelLog::uLog("[JavaBridge] no method %s %s in %s; answering the zero value", call.method,
                        call.signature.c_str(), call.classPath);
        return JavaValue{};
    }
    if (std::strcmp(call.classPath, kFacebookControllerClass) == 0) return facebookCall(call);
    return activityCall(call);
}

namespace {
std::mutex socialMutex;
std::shared_ptr<DesktopSocial> socialSlot;
} // namespace

void DesktopBridge::setSocial(std::shared_ptr<DesktopSocial> social) {
    std::lock_guard<std::mutex> lock(socialMutex);
    socialSlot = std::move(social);
}

// Hands out a shared copy, so the caller can use the network without the lock and it stays alive
// even if setSocial replaces it meanwhile.
std::shared_ptr<DesktopSocial> DesktopBridge::social() {
    std::lock_guard<std::mutex> lock(socialMutex);
    return socialSlot;
}

JavaValue DesktopBridge::facebookCall(const JavaCall& call) {
    JavaValue v;
    if (is(call, "hasConnectivity")) {
        v.z = hasConnectivity();
    } else if (std::shared_ptr<DesktopSocial> s = social(); s && s->call(call, v)) {
        // answered by the stand-in social network
    } else if (is(call, "justLogin")) {
        CorvelLog::uLog("[Desktop] no social network on the desktop; login ends without a session");
        say(kNoSocialLogin);
    } else if (is(call, "tryPostLevelCompleted") || is(call, "tryPostWinBooster")) {
        CorvelLog::uLog("[Desktop] no social network on the desktop; %s shares nothing", call.method);
        say(kNoSocialShare);
    } else if (call.result == JavaResult::Void) {
        CorvelLog::uLog("[Desktop] social network: %s ignored, no session", describe(call).c_str());
    }
    // Everything else has no session behind it: false, 0 and empty texts.
    return v;
}

JavaValue DesktopBridge::activityCall(const JavaCall& call) {
    JavaValue v;
    if (is(call, "logCrashLytics")) {
        // A missing or null text is written as an empty line; building a std::string from a null
        // pointer would be undefined.
        writeLog(call.args.empty() || !call.args[0].text ? std::string() : call.args[0].text);
    } else if (isEvent(call.method)) {
        recordEvent(call);
    } else if (is(call, "getDeviceModel")) {
        v.s = deviceModel();
    } else if (is(call, "getSystemVersion")) {
        v.s = systemVersion();
    } else if (is(call, "getDeviceLanguage")) {
        v.s = deviceLanguage();
    } else if (is(call, "getDeviceCountry")) {
        v.s = deviceCountry();
    } else if (is(call, "getInstallReferrer")) {
        v.s = std::string(); // no store install on the desktop
    } else if (is(call, "getTimeZone")) {
        v.f = timeZoneHours();
    } else if (is(call, "fetchAdvertisingId")) {
        // The Android side answers through the native id setters; so do we.
        supplyDeviceIds();
    } else if (is(call, "getAppVersion")) {
        v.s = NOCTURNA_VERSION;
    } else if (is(call, "canShowRating")) {
        v.z = true;
    } else if (is(call, "sendFeedbackEmail")) {
        feedback();
    } else {
        // Notifications, rating, feedback, messages: nothing to show here.
        CorvelLog::uLog("[Desktop] %s", describe(call).c_str());
    }
    return v;
}

void DesktopBridge::say(const std::string& text) const {
    if (options_.notice) options_.notice(text);
}

bool DesktopBridge::isPlainMailAddress(const std::string& a) {
    // Needs one "@" with something on both sides: "a@b" passes, "@b", "a@" and "a@b@c" do not.
    // Characters such as "?" and "&" are refused below, as they would end the address or add
    // fields in the mailto link.
    const auto at = a.find('@');
    if (a.empty() || a.size() > 254 || at == std::string::npos || at == 0 || at + 1 >= a.size() ||
        a.find('@', at + 1) != std::string::npos)
        return false;
    for (char c : a) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        std::strchr("@._%+-", c) != nullptr;
        if (!ok) return false;
    }
    return true;
}

std::string DesktopBridge::feedbackNotice(const std::string& address, bool mailOpened) {
    return (mailOpened ? "Your mail program opens: write to us at " : "Write to us at ") + address +
           " - thank you!";
}

// True means only that the process was started, not that a mail window opened. argv must end with
// a null pointer, and the program is looked up in PATH.
bool DesktopBridge::spawnQuietly(char* const argv[]) {
    // The mail program and whatever browser it starts talk a lot; none of
    // it belongs in the game's terminal, and none of them reads from it.
    posix_spawn_file_actions_t quiet;
    if (posix_spawn_file_actions_init(&quiet) != 0) return false;
    posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    // waitpid blocks until the child exits, so it runs on its own thread; pid is captured by value
    // because this function returns first.
    if (started) std::thread([pid] { waitpid(pid, nullptr, 0); }).detach(); // no zombie left behind
    return started;
}

void DesktopBridge::feedback() {
    // An empty or malformed configured address falls back to the default one, so the notice below
    // has an address to show either way.
    const std::string address =
        isPlainMailAddress(options_.feedbackAddress) ? options_.feedbackAddress : kDefaultFeedbackAddress;
    bool opened = false;
    if (options_.openMail) {
        // No shell: the program and one fixed-form argument.
        const std::string link = "mailto:" + address + "?subject=Nocturna%20feedback";
        char program[] = "xdg-open";
        // The spawn call takes pointers to writable, zero-terminated text, hence the copy with its
        // own terminator. It has to live until spawnQuietly returns.
        std::vector<char> arg(link.begin(), link.end());
        arg.push_back('\0');
        char* argv[] = {program, arg.data(), nullptr};
        opened = spawnQuietly(argv);
    }
    CorvelLog::uLog("[Desktop] feedback to %s%s", address.c_str(), opened ? " (mail program asked)" : "");
    say(feedbackNotice(address, opened));
}

void DesktopBridge::writeLog(const std::string& line) {
    // Without files the line goes to stderr whatever verbose says; with files, verbose adds stderr
    // as a second copy.
    if (!options_.writeFiles) {
        std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    if (options_.verbose) std::fprintf(stderr, "%s\n", line.c_str());

    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);

    // Covers the size check, the rename and the append together. Otherwise two threads could both
    // see a full log, and the second rename would replace the old log with the nearly empty new
    // one.
    std::lock_guard<std::mutex> lock(fileMutex_);
    const std::string path = engine::DataDir::path() + "/" + kLogFileName;
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    // One older log is kept, since the rename replaces an earlier ".1". The check comes before the
    // append, so the file can pass the limit by the last line written. When there is no log yet,
    // file_size sets ec and the rename is skipped.
    if (!ec && size > static_cast<uintmax_t>(kMaxLogBytes)) fs::rename(path, path + ".1", ec);
    FILE* f = openForAppend(path);
    if (!f) {
        // Straight to stderr: the mutex is held here, and this function is itself the end of the
        // log's path.
        std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    std::fprintf(f, "%s %s\n", stamp, line.c_str());
    std::fclose(f);
}

void DesktopBridge::recordEvent(const JavaCall& call) {
    Json::Value event(Json::objectValue);
    event["time"] = Json::Int64(engine::WallClock::now());
    event["event"] = call.method;
    Json::Value args(Json::arrayValue);
    for (const JavaArg& a : call.args) {
        switch (a.kind) {
        case JavaArg::Kind::Int: args.append(a.i); break;
        case JavaArg::Kind::Bool: args.append(a.z); break;
        // A null text becomes a JSON null: the arguments 3 and null are stored as "args":[3,null].
        case JavaArg::Kind::Text: args.append(a.text ? Json::Value(a.text) : Json::Value()); break;
        }
    }
    event["args"] = args;
    Json::StreamWriterBuilder builder;
    // No indentation puts the whole event on one line, and line ends inside texts are escaped, so
    // the file holds one object per line.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    const std::string line = Json::writeString(builder, event);

    if (!options_.writeFiles) {
        // Logged before the mutex is taken; writeLog may lock the same one.
        CorvelLog::uLog("[Analytics] %s", line.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(fileMutex_);
    const std::string path = engine::DataDir::path() + "/" + kAnalyticsFileName;
    FILE* f = openForAppend(path);
    if (!f) return;
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

// The firmware's product name when it can be read, else the kernel name and machine, such as
// "Linux x86_64".
std::string DesktopBridge::deviceModel() {
    std::string model = firstLine("/sys/devices/virtual/dmi/id/product_name");
    if (!model.empty()) return model;
    utsname u{};
    if (uname(&u) == 0) return std::string(u.sysname) + " " + u.machine;
    return "Desktop";
}

std::string DesktopBridge::systemVersion() {
    std::string name = osReleaseField("NAME");
    std::string version = osReleaseField("VERSION_ID");
    // Both fields are needed, as some systems give no VERSION_ID; those fall to PRETTY_NAME and
    // then to the kernel's name and release.
    if (!name.empty() && !version.empty()) return name + " " + version;
    std::string pretty = osReleaseField("PRETTY_NAME");
    if (!pretty.empty()) return pretty;
    utsname u{};
    if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
    return std::string();
}

std::string DesktopBridge::deviceLanguage() {
    std::string loc = localeName();
    std::string lang = loc.substr(0, loc.find_first_of("_.@"));
    // "C.UTF-8" is cut to "C" above and, like an unset locale, becomes "en".
    if (lang.empty() || lang == "C" || lang == "POSIX") return "en";
    return lang;
}

std::string DesktopBridge::deviceCountry() {
    std::string loc = localeName();
    size_t us = loc.find('_');
    // Without "_" there is no country: "de" gives an empty text, while "de_AT.UTF-8@euro" leaves
    // "AT.UTF-8@euro" and then "AT".
    if (us == std::string::npos) return std::string();
    std::string rest = loc.substr(us + 1);
    return rest.substr(0, rest.find_first_of(".@"));
}

float DesktopBridge::timeZoneHours() {
    // localtime follows TZ, else the system zone (/etc/localtime, named in
    // /etc/timezone on Debian).
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_gmtoff is in seconds east of UTC and includes daylight saving in force now; 19800 gives
    // 5.5.
    return static_cast<float>(tm.tm_gmtoff) / 3600.0f;
}

void DesktopBridge::supplyDeviceIds() {
    auto makeId = [] {
        std::random_device rd;
        char buf[40];
        const uint32_t a = rd(), b = rd(), c = rd(), d = rd();
        // Laid out as a random (version 4) UUID: the third group starts with 4, and 0x8000 with 14
        // random bits keeps the fourth within 8000 to bfff. The 36 characters and the terminator
        // fit the buffer.
        std::snprintf(buf, sizeof buf, "%08x-%04x-4%03x-%04x-%04x%08x", a, b >> 16, b & 0xfff,
                      0x8000 | (c >> 18 & 0x3fff), c & 0xffff, d);
        return std::string(buf);
    };
    // An id that is already there is kept, so repeated calls do not change the device's identity.
    // The two ids come from separate draws.
    if (CppCaller::getDevicePersistentId().empty()) CppCaller::setDevicePersistentId(makeId());
    if (!CppCaller::hasDeviceCorvelId()) CppCaller::setDeviceCorvelId("desktop-" + makeId());
}

bool DesktopBridge::hasConnectivity() {
    // The variable forces the answer only as exactly "1" or "0"; any other value falls through to
    // the real check.
    if (const char* forced = std::getenv("NOCTURNA_CONNECTIVITY")) {
        if (std::strcmp(forced, "1") == 0) return true;
        if (std::strcmp(forced, "0") == 0) return false;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    // Looks for a running, non-loopback interface with an IPv4 or IPv6 address, which does not
    // prove that the internet is reachable. The loop stops through found rather than a return, so
    // the list is freed.
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come before the
        // family is read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        int family = a->ifa_addr->sa_family;
        found = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}
