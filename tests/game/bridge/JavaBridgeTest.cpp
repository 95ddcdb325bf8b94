#include "game/progress/ProgressWorld.h"

#include "engine/core/Log.h"
#include "game/bridge/CheckiOSVersionCaller.h"
#include "game/bridge/DesktopBridge.h"
#include "game/bridge/FacebookCaller.h"
#include "game/bridge/GeneralCaller.h"
#include "game/bridge/JavaOperations.h"
#include "game/bridge/TextCodec.h"

#include <json/reader.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Checks every call against the table of Java operations, as the JVM would
// resolve it, and records "<class>.<method><signature> args".
class TableCheckedJava : public RecordingJava {
public:
    // A mismatch is only noted, never thrown: the call still goes on to the recorder and gets its
    // normal answer, so one run can collect all mismatches. The made-up class of the overload test
    // has no place in the real table, which is why that test compares calls and leaves this list
    // alone.
    JavaValue call(const JavaCall& c) override {
        const JavaOperation* op = findJavaOperation(c.classPath, c.method);
        // The null check has to come first, because a method missing from the table has no
        // signature to compare. The noted text is name plus signature, such as "v(I)V".
        if (!op || c.signature != op->signature) unknown.push_back(std::string(c.method) + c.signature);
        return RecordingJava::call(c);
    }
    // Mismatches in call order, repeats included. Empty means each call so far matched its table
    // entry.
    std::vector<std::string> unknown;
};

// A file that can't be opened gives an empty list, so callers assert the size before they index. A
// newline at the end of the file adds no extra empty line.
std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Sets an environment variable for one scope and puts the former state back at its end. A null
// value unsets the variable, which lets a test hide what the machine running it has configured.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old text is copied before setenv runs, since the pointer from getenv may no longer
        // be valid once the environment changes.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // A variable that was unset before is unset again, not left behind as an empty string.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests here pass literals.
    const char* name_;
    // No value means the variable did not exist, which is different from existing with empty text.
    std::optional<std::string> old_;
};

} // namespace

// Fixture that puts a table-checking recorder behind the bridge, on top of the world that
// ProgressWorld sets up.
class JavaBridgeTest : public ProgressWorld {
protected:
    void SetUp() override {
        ProgressWorld::SetUp();
        checked = std::make_shared<TableCheckedJava>();
        // The answer is in place before the backend goes live, so the first question about the
        // version already gets it.
        checked->answerText("getAppVersion", "1.6.1");
        JavaBridge::setBackend(checked);
    }
    // Shared with the bridge; the test keeps its own pointer to read the recorded calls
    // afterwards.
    std::shared_ptr<TableCheckedJava> checked;
};

// The C++ argument types alone pick the signature: two ints give (II)V, a text and an int give
// (Ljava/lang/String;I)V. The return letter comes from the function used, so the long call ends in
// J and the bool call in Z.
TEST_F(JavaBridgeTest, EachOverloadCallsWithTheSignatureOfItsTypes) {
    const char* C = "some/Class";
    JavaBridge::jniCommonVoidCall("v", C);
    JavaBridge::jniCommonVoidCall("v", C, 1);
    JavaBridge::jniCommonVoidCall("v", C, 1, 2);
    JavaBridge::jniCommonVoidCall("v", C, "a");
    JavaBridge::jniCommonVoidCall("v", C, "a", 3);
    JavaBridge::jniCommonVoidCall("v", C, "a", "b");
    JavaBridge::jniCommonVoidCall("v", C, "a", "b", 4);
    JavaBridge::jniCommonVoidCall("v", C, "a", "b", "c");
    JavaBridge::jniCommonBoolCall("z", C);
    JavaBridge::jniCommonIntCall("i", C);
    JavaBridge::jniCommonLongCall("j", C);
    JavaBridge::jniCommonFloatCall("f", C);
    JavaBridge::jniCommonStringCall("s", C);
    JavaBridge::jniCommonStringCall("s", C, "x");
    const std::string S = "Ljava/lang/String;";
    // A recorded call is the method name and signature, then a space and the arguments joined by
    // commas. Without arguments nothing follows the signature, so "v()V" has no trailing space.
    EXPECT_EQ(checked->calls, (std::vector<std::string>{
                                  "v()V", "v(I)V 1", "v(II)V 1, 2", "v(" + S + ")V a", "v(" + S + "I)V a, 3",
                                  "v(" + S + S + ")V a, b", "v(" + S + S + "I)V a, b, 4",
                                  "v(" + S + S + S + ")V a, b, c", "z()Z", "i()I", "j()J", "f()F",
                                  "s()" + S, "s(" + S + ")" + S + " x"}));
}

// Works in both directions: no caller may use an operation the table lacks, and no table entry may
// be without a caller. A new operation therefore needs its table entry and a line in this list
// together.
TEST_F(JavaBridgeTest, EveryCallerOperationMatchesTheJavaTable) {
    // The lists of friends hold one id each, so the per-id call addIdToSendItemsArray is made as
    // well as the one that opens the picker.
    const std::vector<std::function<void()>> operations = {
        [] { FacebookCaller::login(); }, [] { FacebookCaller::logout(); }, [] { FacebookCaller::isLoggedIn(); },
        [] { FacebookCaller::getPlayerID(); }, [] { FacebookCaller::getPlayerLevel(); },
        [] { FacebookCaller::saveNewLevelOnFB(7); }, [] { FacebookCaller::getAccessToken(); },
        [] { FacebookCaller::getUserInformation("email"); }, [] { FacebookCaller::getUserTimeZone(); },
        [] { FacebookCaller::hasConnectivity(); }, [] { FacebookCaller::postOpenGraphCompletedLevel(5, 900); },
        [] { FacebookCaller::postOpenGraphWinBooster(1); }, [] { FacebookCaller::openUIFacebookToGiveItems({"1"}, 3); },
        [] { FacebookCaller::sendAskLifesRequestToSelectedFriends({"2"}); }, [] { FacebookCaller::sendBrag({"3"}); },
        [] { FacebookCaller::showMailPermissionError(); }, [] { FacebookCaller::showLoading(); },
        [] { FacebookCaller::removeLoading(); }, [] { FacebookCaller::tryRequestLives(); },
        [] { FacebookCaller::openUIFacebookToRequestLivesFriendPicker(); }, [] { FacebookCaller::tryPostScore(); },
        [] { FacebookCaller::showInviteRewardToast(2); }, [] { FacebookCaller::eraseScoreFromFB(); },
        [] { GeneralCaller::getDeviceModel(); }, [] { GeneralCaller::getSystemVersion(); },
        [] { GeneralCaller::getDeviceLanguage(); }, [] { GeneralCaller::getDeviceCountry(); },
        [] { GeneralCaller::getInstallReferrer(); }, [] { GeneralCaller::getTimeZone(); },
        [] { GeneralCaller::getAppVersion(); }, [] { GeneralCaller::fetchAdvertisingId(); },
        [] { GeneralCaller::setLevel(12); }, [] { GeneralCaller::cancelNotifications(); },
        [] { GeneralCaller::notifications(0, 0, 43200); }, [] { GeneralCaller::scheduleRemindNotifications(); },
        [] { GeneralCaller::showNoInternetMessage(); }, [] { GeneralCaller::sendFeedbackEmail(); },
        [] { GeneralCaller::showRatingApp(); }, [] { GeneralCaller::canShowRating(); },
        [] { GeneralCaller::openRatingApp(); }, [] { GeneralCaller::ratingLater(); },
        [] { GeneralCaller::ratingSubmitted(); }, [] { GeneralCaller::uniqueUsersRatingPopUpEvent(2); },
        [] { GeneralCaller::uniqueUsersAcceptedPopUpEvent(); }, [] { GeneralCaller::numberOfStarsEvent(4, 1); },
        [] { GeneralCaller::flurryEvent("DailyGift"); }, [] { GeneralCaller::levelDesignEvent("LevelScoreOk", 5); },
        [] { GeneralCaller::levelEvent("LevelTotal", "LevelCompletedTotal", 5); },
        [] { GeneralCaller::levelScore(5, 1200); }, [] { CorvelLog::uLog("line"); },
    };
    for (const auto& op : operations) op();
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(checked->unknown.empty()) << checked->unknown.front();
    // Every tabled operation has a caller.
    std::set<std::string> reached, tabled;
    // Cutting at the first parenthesis leaves the bare name, "levelScore" from
    // "levelScore(Ljava/lang/String;)V L5_1200". Overloads and repeated calls fall together in the
    // set.
    for (const std::string& c : checked->calls) reached.insert(c.substr(0, c.find('(')));
    // The recorder keeps log lines apart from calls, so their operation is added by hand once a
    // line has arrived.
    if (!checked->logLines.empty()) reached.insert("logCrashLytics");
    for (const JavaOperation& op : javaOperations()) tabled.insert(op.method);
    // Only names are compared here; the class and signature were already checked call by call.
    EXPECT_EQ(reached, tabled);
}

// Pins the conversions done on the way: the delay and the two numbers before it travel as texts,
// level 10003 with score 4500 becomes "L10003_4500", and the version query carries the literal
// word NULL. The ids of a gift go over one at a time before the call that opens the dialog.
TEST_F(JavaBridgeTest, ArgumentsReachJavaAsTheAndroidSideExpectsThem) {
    FacebookCaller::setPictureHost("https://img.test");
    FacebookCaller::postOpenGraphWinBooster(22);
    // Code 2 has no picture, yet the Java method is still called, with null for both name and
    // address.
    FacebookCaller::postOpenGraphWinBooster(2);
    FacebookCaller::openUIFacebookToGiveItems({"11", "12"}, 1);
    GeneralCaller::notifications(9, 31, 600);
    GeneralCaller::levelScore(10003, 4500);
    GeneralCaller::getAppVersion();
    const std::string S = "Ljava/lang/String;";
    EXPECT_EQ(checked->calls,
              (std::vector<std::string>{
                  "tryPostWinBooster(" + S + S + ")V Magic Wand, https://img.test/Nocturna/Images/SellMagicWand.png",
                  "tryPostWinBooster(" + S + S + ")V <null>, <null>",
                  "addIdToSendItemsArray(" + S + ")V 11", "addIdToSendItemsArray(" + S + ")V 12",
                  "openUIFacebookToGiveItems(I)V 1", "notifications(" + S + S + S + ")V 9, 31, 600",
                  "levelScore(" + S + ")V L10003_4500", "getAppVersion(" + S + ")" + S + " NULL"}));
    // The host is shared by the whole process, so the test's own host must not stay for later
    // tests. The check above is an EXPECT, so this line runs even when that check fails.
    FacebookCaller::setPictureHost("https://pictures.nocturna.example");
}

// The codes with a picture run from 1 to 25 in steps of 3.
TEST_F(JavaBridgeTest, WinBoosterPicturesByBoosterCode) {
    struct Case { int code; const char* name; const char* file; };
    for (const Case& c : std::vector<Case>{{1, "Magic Book", "BoosterMagicBook.png"},
                                           {4, "Fire Plus Crystal", "BoosterFireAndCrystal.png"},
                                           {7, "Broom", "SellBroom.png"},
                                           {10, "Bat", "BoosterBat.png"},
                                           {13, "Free Move", "SellFreeMove.png"},
                                           {16, "Extra Moves", "Sell5Moves.png"},
                                           {19, "Extra Seconds", "SellHourGlass.png"},
                                           {22, "Magic Wand", "SellMagicWand.png"},
                                           {25, "Wizard Spell", "SellWizardSpell.png"}}) {
        // Fresh strings for each code, so a result left from the previous one can't make a check
        // pass.
        std::string name, file;
        ASSERT_TRUE(FacebookCaller::winBoosterPicture(c.code, name, file)) << c.code;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(file, c.file);
    }
    std::string name, file;
    // 0 and 26 lie just outside the range and 2 lies between two valid codes, so a plain range
    // check would not be enough.
    for (int code : {0, 2, 26, -1}) EXPECT_FALSE(FacebookCaller::winBoosterPicture(code, name, file)) << code;
}

// The limit counts bytes, not characters: 20000 come out as 16383, and exactly 16383 pass
// unchanged.
TEST_F(JavaBridgeTest, LogLinesAreCutTo16383BytesAndEngineLinesGoTheSameWay) {
    CorvelLog::uLog("%s", std::string(20000, 'x').c_str());
    CorvelLog::uLog("%s", std::string(16383, 'y').c_str());
    // The tag is not part of the line Java receives; only the formatted text is.
    CorvelLog::uLog_tag("TAG", "level %d", 7);
    engine::log("engine says %s", "hi");
    // A two-byte character across the cut is dropped whole.
    CorvelLog::write(std::string(16382, 'z') + "\xc3\xa9" + "tail");
    // Asserted, because the lines below index into the list.
    ASSERT_EQ(checked->logLines.size(), 5u);
    EXPECT_EQ(checked->logLines[0], std::string(16383, 'x'));
    EXPECT_EQ(checked->logLines[1], std::string(16383, 'y'));
    EXPECT_EQ(checked->logLines[2], "level 7");
    EXPECT_EQ(checked->logLines[3], "engine says hi");
    // 16382 bytes plus a two-byte character make 16384, so a cut at 16383 would split the
    // character. The line ends before it instead, one byte under the limit.
    EXPECT_EQ(checked->logLines[4], std::string(16382, 'z'));
}

TEST_F(JavaBridgeTest, ALogLineFromInsideTheBridgeDoesNotComeBackForever) {
    // A backend that logs while it handles a call. Without a guard against re-entry each log line
    // would cause another call, until the stack ran out.
    struct LoggingJava : JavaBackend {
        int calls = 0;
        JavaValue call(const JavaCall&) override {
            ++calls;
            CorvelLog::uLog("the bridge itself reports something");
            return {};
        }
    };
    auto java2 = std::make_shared<LoggingJava>();
    JavaBridge::setBackend(java2);
    CorvelLog::uLog("first");
    // The outer line arrives once; the line written during that call does not reach the backend
    // again.
    EXPECT_EQ(java2->calls, 1);
}

// The other mobile build's version query has no system to compare with
// here: it claims no version at all (not even one equal to itself) and
// never reaches for the Java side.
TEST_F(JavaBridgeTest, TheOtherBuildsVersionQueryClaimsNoVersionAndAsksNoJava) {
    for (const std::string v : {"7.0", "0", "", "99"}) {
        SCOPED_TRACE(v);
        // All five comparisons answer false, even opposite ones: for "7.0" both "less than" and
        // "greater than or equal" are false. A caller must not take one false answer as proof of
        // the opposite.
        EXPECT_FALSE(CheckiOSVersionCaller::systemVersionEqualTo(v));
        EXPECT_FALSE(CheckiOSVersionCaller::systemVersionGreaterThan(v));
        EXPECT_FALSE(CheckiOSVersionCaller::systemVersionGreaterThanOrEqualTo(v));
        EXPECT_FALSE(CheckiOSVersionCaller::systemVersionLessThan(v));
        EXPECT_FALSE(CheckiOSVersionCaller::systemVersionLessThanOrEqualTo(v));
    }
    EXPECT_EQ(CheckiOSVersionCaller::getiOSSystemDevice(), "");
    EXPECT_TRUE(checked->calls.empty());
    EXPECT_TRUE(checked->logLines.empty());
}

TEST(TextCodec, RoundTripsAndRepairsMalformedText) {
    // The text with a zero byte needs its length of 10 given, or it would end after "nul". It
    // shows that the conversion goes by length and not by terminator.
    const std::string samples[] = {"", "plain", std::string("nul\0inside", 10), "\xc3\xa9t\xc3\xa9",
                                   "\xe2\x98\xa0 skull", "\xf0\x9f\x8e\x83 pumpkin"};
    for (const std::string& s : samples) EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(s)), s);
    // U+1F383 lies above the 16-bit range, so its four UTF-8 bytes become the surrogate pair D83C
    // DF83.
    EXPECT_EQ(utf8ToUtf16("\xf0\x9f\x8e\x83"), (std::u16string{0xD83C, 0xDF83}));

    struct Bad { std::string in; std::string out; };
    // In each of these cases every bad byte becomes one U+FFFD (EF BF BD), so the three bytes of
    // an encoded surrogate give three. The literals are split before "b" because a hex escape
    // would swallow it as another digit.
    for (const Bad& b : std::vector<Bad>{{"a\xff" "b", "a\xef\xbf\xbd" "b"},
                                         {"\xc3", "\xef\xbf\xbd"},                 // cut short
                                         {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"}, // overlong
                                         {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}}) // surrogate
        EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(b.in)), b.out);
    // A high surrogate followed by a letter and a low one with nothing before it each become one
    // U+FFFD, and the "b" between them survives. The array has no terminator, so its length is
    // passed.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
    EXPECT_EQ(utf16ToUtf8(lone, 4), "a\xef\xbf\xbd" "b\xef\xbf\xbd");
}

// ---- the desktop stand-in

class DesktopBridgeTest : public ProgressWorld {
protected:
    void SetUp() override {
        ProgressWorld::SetUp();
        DesktopBridge::Options o;
        o.writeFiles = true;
        JavaBridge::setBackend(std::make_shared<DesktopBridge>(o));
    }
};

TEST_F(DesktopBridgeTest, AnswersTheDeviceQuestionsFromTheSystem) {
    EXPECT_FALSE(GeneralCaller::getDeviceModel().empty());
    EXPECT_FALSE(GeneralCaller::getSystemVersion().empty());
    EXPECT_EQ(GeneralCaller::getAppVersion(), NOCTURNA_VERSION);
    EXPECT_EQ(GeneralCaller::getInstallReferrer(), "");
    const float zone = GeneralCaller::getTimeZone();
    // Offsets from UTC in hours, from -12 to +14. They are fractional because some zones are half
    // an hour off.
    EXPECT_GE(zone, -12.0f);
    EXPECT_LE(zone, 14.0f);
    EXPECT_TRUE(GeneralCaller::canShowRating());
    EXPECT_FALSE(FacebookCaller::isLoggedIn());
    EXPECT_EQ(FacebookCaller::getPlayerID(), 0);
    EXPECT_EQ(FacebookCaller::getAccessToken(), "");
    EXPECT_EQ(FacebookCaller::getUserInformation("name"), "");
}

// LC_ALL wins over LANG. The language is the part before the underscore and the country the part
// up to the dot, so "de_AT.UTF-8@euro" gives "de" and "AT". The C and POSIX locales and an unset
// one give "en" with no country.
TEST_F(DesktopBridgeTest, LanguageAndCountryComeFromTheLocale) {
    struct Case { const char* lcAll; const char* lang; const char* language; const char* country; };
    for (const Case& c : std::vector<Case>{{nullptr, "de_AT.UTF-8@euro", "de", "AT"},
                                           {nullptr, "pt_BR", "pt", "BR"},
                                           {"fr_CA.UTF-8", "de_DE.UTF-8", "fr", "CA"},
                                           {nullptr, "C.UTF-8", "en", ""},
                                           {nullptr, "POSIX", "en", ""},
                                           {nullptr, nullptr, "en", ""}}) {
        // LC_MESSAGES is unset in every case so that the machine's own setting can't decide the
        // answer. The guards restore all three at the end of each round.
        ScopedEnv all("LC_ALL", c.lcAll), messages("LC_MESSAGES", nullptr), lang("LANG", c.lang);
        EXPECT_EQ(GeneralCaller::getDeviceLanguage(), c.language) << (c.lang ? c.lang : "unset");
        EXPECT_EQ(GeneralCaller::getDeviceCountry(), c.country) << (c.lang ? c.lang : "unset");
    }
}

TEST_F(DesktopBridgeTest, TheCrashLogAndTheAnalyticsAreFilesInTheDataFolder) {
    CorvelLog::uLog("[Test] hello %d", 42);
    GeneralCaller::levelEvent("LevelTotal", "LevelCompletedTotal", 5);
    GeneralCaller::levelScore(5, 1200);
    GeneralCaller::flurryEvent("Daily \"gift\"");
    GeneralCaller::showRatingApp();

    const auto log = lines(folder.file(DesktopBridge::kLogFileName));
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[0].find("[Test] hello 42"), std::string::npos);
    // A request the desktop only notes, like the rating window, leaves its trace in the log and
    // not among the events.
    EXPECT_NE(log.back().find("showRatingApp()"), std::string::npos);

    const auto events = lines(folder.file(DesktopBridge::kAnalyticsFileName));
    // Exactly three: the two level calls and the flurry event. The log line and the rating call
    // must not add any.
    ASSERT_EQ(events.size(), 3u);
    Json::Value first;
    Json::CharReaderBuilder b;
    std::string err;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    // Each event is one JSON object on a line of its own, so a single line must parse by itself.
    ASSERT_TRUE(r->parse(events[0].data(), events[0].data() + events[0].size(), &first, &err)) << err;
    EXPECT_EQ(first["event"].asString(), "levelEvent");
    EXPECT_EQ(first["time"].asInt64(), kNow);
    EXPECT_EQ(first["args"][0].asString(), "LevelTotal");
    // Arguments keep their order and type: the level is stored as a number, not as text.
    EXPECT_EQ(first["args"][2].asInt(), 5);
    EXPECT_NE(events[1].find("L5_1200"), std::string::npos);
    // Looks at the raw line, where the quotes must be escaped or the object would break off early.
    EXPECT_NE(events[2].find("Daily \\\"gift\\\""), std::string::npos);
}

// Covers an unknown name, a known name with an argument too many, a foreign class and a null name.
// Each answers with the zero value of its type instead of failing, and the log tells which method
// was not found.
TEST_F(DesktopBridgeTest, UnknownMethodsAndWrongSignaturesAnswerZero) {
    EXPECT_EQ(JavaBridge::jniCommonIntCall("noSuchMethod", kActivityClass), 0);
    EXPECT_EQ(JavaBridge::jniCommonStringCall("getDeviceModel", kActivityClass, "extra"), "");
    EXPECT_FALSE(JavaBridge::jniCommonBoolCall("hasConnectivity", "com/other/Class"));
    JavaBridge::jniCommonVoidCall(nullptr, kActivityClass);
    const auto log = lines(folder.file(DesktopBridge::kLogFileName));
    ASSERT_GE(log.size(), 3u);
    EXPECT_NE(log[0].find("no method noSuchMethod ()I"), std::string::npos);
}

TEST(DesktopBridgeFiles, WithoutFilesSwitchedOnNothingIsWritten) {
    TempFolder folder;
    // Points the data folder at an empty temporary one, so any file written by mistake would show
    // up there.
    engine::DataDir::setOverride(folder.path());
    JavaBridge::setBackend(nullptr); // the default stand-in
    CorvelLog::install();
    CorvelLog::uLog("to stderr only");
    GeneralCaller::levelEvent("a", "b", 1);
    CorvelLog::uninstall();
    engine::DataDir::clearOverride();
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// What the desktop cannot do is said to the player, once per press.
TEST(DesktopBridgeNotices, FeedbackShareAndLogInEachAnswerWithANotice) {
    std::vector<std::string> said;
    DesktopBridge::Options o;
    o.feedbackAddress = "letters@example.org";
    // The callback refers to the local list, so the backend holding it is replaced at the end,
    // before that list goes out of scope.
    o.notice = [&](const std::string& text) { said.push_back(text); };
    JavaBridge::setBackend(std::make_shared<DesktopBridge>(o));
    struct Case {
        const char* what;
        std::function<void()> press;
        std::string notice;
    };
    const Case cases[] = {
        {"feedback", [] { GeneralCaller::sendFeedbackEmail(); },
         DesktopBridge::feedbackNotice("letters@example.org", false)},
        {"share a level", [] { FacebookCaller::postOpenGraphCompletedLevel(3, 1200); }, DesktopBridge::kNoSocialShare},
        {"share a prize", [] { FacebookCaller::postOpenGraphWinBooster(1); }, DesktopBridge::kNoSocialShare},
        {"log in", [] { FacebookCaller::login(); }, DesktopBridge::kNoSocialLogin},
    };
    for (const Case& c : cases) {
        // Emptied before each press, so the count of one belongs to that press alone.
        said.clear();
        c.press();
        ASSERT_EQ(said.size(), 1u) << c.what;
        EXPECT_EQ(said[0], c.notice) << c.what;
    }
    JavaBridge::setBackend(nullptr);
}

TEST(DesktopBridgeNotices, OnlyAPlainAddressGoesIntoTheMailLink) {
    struct Case {
        const char* address;
        bool plain;
    };
    // A plain address has exactly one @ with text on both sides and none of the characters that
    // mean something in a link or a shell, such as ?, & or a semicolon. Plus, percent, dot and
    // underscore before the @ are allowed.
    for (const Case& c : {Case{"feedback@nocturna.example", true}, Case{"a.b+c_d%e@x.y", true}, Case{"", false},
                          Case{"no-at-sign", false}, Case{"@x.y", false}, Case{"a@", false}, Case{"a@b@c", false},
                          Case{"a@b.c?cc=evil@x.y", false}, Case{"a b@c.d", false}, Case{"--help@x.y;rm", false}})
        EXPECT_EQ(DesktopBridge::isPlainMailAddress(c.address), c.plain) << c.address;
    // An unfit address in the setting falls back to the game's own.
    std::vector<std::string> said;
    DesktopBridge::Options o;
    // The & would begin a further field in a mail link, so this address is refused.
    o.feedbackAddress = "x@y.z&body=spam";
    o.notice = [&](const std::string& text) { said.push_back(text); };
    JavaBridge::setBackend(std::make_shared<DesktopBridge>(o));
    GeneralCaller::sendFeedbackEmail();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], DesktopBridge::feedbackNotice(DesktopBridge::kDefaultFeedbackAddress, false));
    JavaBridge::setBackend(nullptr);
}

// What the game starts (the mail program, the browser it opens) never
// writes into the game's terminal: its output and errors go nowhere.
TEST(DesktopBridgeSpawn, AProgramTheGameStartsSaysNothingInTheGamesTerminal) {
    const std::string dir = ::testing::TempDir();
    // The process id keeps test runs going on at the same time from sharing a marker file.
    const std::string done = dir + "/nocturna-spawned-" + std::to_string(::getpid());
    const std::string said = done + ".terminal";
    // A marker left from an earlier run would end the wait below at once.
    std::remove(done.c_str());
    // The game's own output and errors, caught in a file for the test.
    std::fflush(stdout);
    // Text still buffered must go out before the descriptors are swapped, or it would land in the
    // catch file and count as the program's output.
    std::fflush(stderr);
    // Copies of the real output and error, needed to put them back afterwards.
    const int out = ::dup(1), err = ::dup(2);
    FILE* terminal = std::fopen(said.c_str(), "w");
    ASSERT_NE(terminal, nullptr);
    ::dup2(::fileno(terminal), 1);
    ::dup2(::fileno(terminal), 2);
    // Writes to both outputs, then reads a line before it creates the marker. With input from
    // /dev/null the read ends at once; with the terminal as input it would wait and the marker
    // would never appear.
    const std::string script = "echo 'Running as root without --no-sandbox'; echo 'xdg-open: no method' >&2; "
                               "read line; touch '" + done + "'";
    // The argument array takes writable, zero-terminated text, hence the copy, and a null pointer
    // ends the list.
    std::vector<char> text(script.begin(), script.end());
    text.push_back('\0');
    char sh[] = "sh", dashC[] = "-c";
    char* argv[] = {sh, dashC, text.data(), nullptr};
    const bool started = DesktopBridge::spawnQuietly(argv);
    char missing[] = "nocturna-no-such-program";
    char* none[] = {missing, nullptr};
    // A program that does not exist must be reported as not started by the return value.
    const bool startedNone = DesktopBridge::spawnQuietly(none);
    // Waits for the marker for at most 200 rounds of 10 ms, about two seconds, and stops as soon
    // as it exists.
    for (int i = 0; i < 200 && !std::ifstream(done).good(); ++i) ::usleep(10000);
    ::usleep(50000); // anything written late would be in by now
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(out);
    ::close(err);
    std::fclose(terminal);
    // The checks wait until the real output is back, so that a failure message reaches the
    // terminal and not the catch file.
    EXPECT_TRUE(started);
    EXPECT_FALSE(startedNone);
    EXPECT_TRUE(std::ifstream(done).good()) << "the program did not run to its end (its input is /dev/null)";
    std::ifstream in(said);
    const std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(shown, "");
    std::remove(done.c_str());
    std::remove(said.c_str());
}
