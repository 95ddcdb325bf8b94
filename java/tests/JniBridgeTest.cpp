// The Java bridge against a real JVM: our CppCaller class and test doubles
// of the two Java classes the game calls (java/doubles), which record every
// call. The natives of CppCaller are found by the VM in this program by their
// exported names, exactly as on Android in the game's library.

#include "JniBridge.h"

#include "engine/core/Log.h"
#include "game/bridge/CppCaller.h"
#include "game/bridge/FacebookCaller.h"
#include "game/bridge/GeneralCaller.h"
#include "game/bridge/JavaOperations.h"
#include "game/bridge/NativeTargets.h"
#include "game/progress/ProgressWorld.h"

#include <json/writer.h>

#include <cstdio>
#include <thread>

namespace {

JavaVM* vm = nullptr;

// Starts the JVM once before the first test, because a process can hold only one. A fatal failure
// in SetUp makes GoogleTest skip the tests, so they may take a working VM and an installed bridge
// for granted.
class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // JavaVMOption takes a plain char*, so these strings must stay alive and unmoved until
        // JNI_CreateJavaVM returns.
        std::string classPath = std::string("-Djava.class.path=") + NOCTURNA_TEST_JAR;
        // This makes the VM check how JNI is used, such as calls made with an exception pending,
        // which could otherwise go unnoticed.
        std::string checks = "-Xcheck:jni";
        std::string heap = "-Xmx64m";
        JavaVMOption options[3];
        options[0].optionString = classPath.data();
        options[1].optionString = checks.data();
        options[2].optionString = heap.data();
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 3;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
        // Using CppCaller loads the game's library: its JNI_OnLoad installs
        // the JNI bridge.
        jclass caller = env->FindClass("com/dizoridizaz/nocturna/CppCaller");
        ASSERT_NE(caller, nullptr);
        // Looking up a static method makes the VM initialise the class, so its static initialisers
        // have run before javaVM is compared with vm below.
        ASSERT_NE(env->GetStaticMethodID(caller, "getMaxLevels", "()I"), nullptr);
        env->DeleteLocalRef(caller);
        ASSERT_EQ(jni::javaVM(), vm);
    }
};

// Registered while static variables are initialised, before main runs the tests. GoogleTest takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] const auto* const jvmEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

JNIEnv* env() { return jni::env(); }

// Calls a static method of CallRecorder that returns a string array and copies the array out.
// Reading empties the record: the operation test reads it after each call and expects exactly one
// line.
std::vector<std::string> takeFromRecorder(const char* method) {
    JNIEnv* e = env();
    jclass rec = e->FindClass("com/dizoridizaz/nocturna/CallRecorder");
    jmethodID id = e->GetStaticMethodID(rec, method, "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(e->CallStaticObjectMethod(rec, id));
    std::vector<std::string> out;
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        e->ExceptionClear();
        ADD_FAILURE() << "CallRecorder." << method << " threw";
        return out;
    }
    for (jsize i = 0; array && i < e->GetArrayLength(array); ++i) {
        auto s = static_cast<jstring>(e->GetObjectArrayElement(array, i));
        out.push_back(jni::toText(e, s).value_or("<null>"));
        e->DeleteLocalRef(s);
    }
    e->DeleteLocalRef(array);
    e->DeleteLocalRef(rec);
    return out;
}
std::vector<std::string> takeCalls() { return takeFromRecorder("takeCalls"); }
std::vector<std::string> takeLog() { return takeFromRecorder("takeLog"); }

bool contains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// ---- calling CppCaller's natives the way Java does

jobjectArray stringArray(const std::vector<CppCaller::Text>& items) {
    JNIEnv* e = env();
    jclass stringClass = e->FindClass("java/lang/String");
    // The array starts filled with nulls, so an empty optional is simply not stored and Java sees
    // null there. The array itself is a local reference left to the caller.
    jobjectArray a = e->NewObjectArray(static_cast<jsize>(items.size()), stringClass, nullptr);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) continue;
        jstring s = jni::newString(e, *items[i]);
        e->SetObjectArrayElement(a, static_cast<jsize>(i), s);
        e->DeleteLocalRef(s);
    }
    e->DeleteLocalRef(stringClass);
    return a;
}

jintArray intArray(const std::vector<int>& items) {
    JNIEnv* e = env();
    jintArray a = e->NewIntArray(static_cast<jsize>(items.size()));
    std::vector<jint> raw(items.begin(), items.end());
    e->SetIntArrayRegion(a, 0, static_cast<jsize>(raw.size()), raw.data());
    return a;
}

// What one native call gave back. Only the field that matches the return type is filled, and s
// stays std::nullopt both for a Java null and for a call that threw.
struct NativeResult {
    bool threw = false;
    jint i = 0;
    bool z = false;
    CppCaller::Text s;
};

// Calls a static method of CppCaller through the VM, so the exported native runs as it would for
// Java code. A method that does not exist is reported as threw, like one that raised an exception,
// and no exception is left pending in either case.
NativeResult callNative(const char* name, const char* sig, std::vector<jvalue> args = {}) {
    NativeResult r;
    JNIEnv* e = env();
    jclass cls = e->FindClass("com/dizoridizaz/nocturna/CppCaller");
    jmethodID id = e->GetStaticMethodID(cls, name, sig);
    if (!id) {
        e->ExceptionClear();
        r.threw = true;
        e->DeleteLocalRef(cls);
        return r;
    }
    const jvalue* av = args.empty() ? nullptr : args.data();
    // The return type is read from the last character: (I)V gives V, while ()Ljava/lang/String;
    // ends in a semicolon and takes the default branch as an object.
    const char ret = std::string(sig).back() == ';' ? 'L' : std::string(sig).back();
    switch (ret) {
    case 'V': e->CallStaticVoidMethodA(cls, id, av); break;
    case 'I': r.i = e->CallStaticIntMethodA(cls, id, av); break;
    case 'Z': r.z = e->CallStaticBooleanMethodA(cls, id, av) == JNI_TRUE; break;
    default: {
        auto s = static_cast<jstring>(e->CallStaticObjectMethodA(cls, id, av));
        if (!e->ExceptionCheck()) r.s = jni::toText(e, s);
        if (s) e->DeleteLocalRef(s);
    }
    }
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        e->ExceptionClear();
        r.threw = true;
    }
    e->DeleteLocalRef(cls);
    return r;
}

jvalue I(jint v) { jvalue x; x.i = v; return x; }
jvalue J(jlong v) { jvalue x; x.j = v; return x; }
jvalue Z(bool v) { jvalue x; x.z = v ? JNI_TRUE : JNI_FALSE; return x; }
jvalue L(jobject v) { jvalue x; x.l = v; return x; }
jvalue S(const char* utf8) { return L(utf8 ? jni::newString(env(), utf8) : nullptr); }

// Every native method of CppCaller with its Java signature.
struct Native {
    const char* name;
    const char* sig;
};
// One row per native method, in any order. The export test compares the number of rows with what
// reflection finds in CppCaller, so a new native method needs a row here.
const Native kNatives[] = {
    {"loginCallBack", "()V"}, {"logoutCallBack", "()V"}, {"userLoggedIn", "(Ljava/lang/String;)V"},
    {"syncronizePlayerLevel", "(Ljava/lang/String;I)V"},
    {"setPlayer", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
    {"addFriend", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
    {"addFriendLevel", "(Ljava/lang/String;I)V"}, {"friendsInfoDownloadFinished", "()V"},
    {"getFriendsQuantity", "()I"}, {"isActiveFriend", "(Ljava/lang/String;)Z"},
    {"showFriendsPhotoOnWorldMap", "()V"}, {"playerPhotoDownloadFinished", "()V"},
    {"downloadPhotoFinished", "([BLjava/lang/String;)V"},
    {"insertNewRequests", "(JI[Ljava/lang/String;[I[Ljava/lang/String;[Ljava/lang/String;)V"},
    {"loadFBRequests", "(J)V"}, {"eraseConsumedRequests", "()V"}, {"reorderFBRequests", "()V"},
    {"removeFacebookRequestsLoading", "()V"}, {"showFacebookRequestsLoading", "()V"},
    {"showAskFriendsPopUp", "()V"}, {"reactiveAskForLivesButtons", "()V"}, {"reactiveFacebookButtons", "()V"},
    {"sendRequestToFriends", "(Ljava/lang/String;I[Ljava/lang/String;)V"},
    {"statisticSendInvitedFriends", "([Ljava/lang/String;)V"}, {"saveFacebookInfo", "()V"},
    {"sendReferrer", "(Ljava/lang/String;)V"}, {"isWebServiceOn", "()Z"}, {"getIsCustomFriendPickerOn", "()Z"},
    {"getDevicePersistentId", "()Ljava/lang/String;"}, {"setDevicePersistentId", "(Ljava/lang/String;)V"},
    {"hasDeviceCorvelId", "()Z"}, {"setDeviceCorvelId", "(Ljava/lang/String;)V"},
    {"setAdvertisingTrackingEnabled", "(Z)V"}, {"getLastFacebookID", "()Ljava/lang/String;"},
    {"getLevel", "()I"}, {"getLastUnlockedLevel", "()I"}, {"getScore", "()I"}, {"getHighscore", "()I"},
    {"getMaxLevels", "()I"}, {"getKSLAdd", "()I"}, {"inWorldMap", "()Z"}, {"inLoading", "()Z"},
    {"reloadWorldMap", "()V"}, {"updateOwlLabel", "()V"}, {"backToWorldMap", "()V"},
    {"setGameWinShareButtonPressed", "(Z)V"}, {"setUnlockedBoosterShareButtonPressed", "(Z)V"},
    {"disableLeaderboardButtonByTag", "(I)V"}, {"getEngineDebug", "()Z"},
};

// Sample arguments for a signature: numbers, "1" for texts, one-element arrays.
std::vector<jvalue> sampleArgs(const std::string& sig) {
    std::vector<jvalue> args;
    JNIEnv* e = env();
    // Walks the parameter list from behind the opening bracket to the closing one. For
    // (Ljava/lang/String;I)V the text at 1 takes 18 characters, the int stands at 19, and the
    // bracket at 20 ends the loop.
    for (size_t i = 1; sig[i] != ')';) {
        if (sig.compare(i, 18, "Ljava/lang/String;") == 0) {
            args.push_back(S("1"));
            i += 18;
        } else if (sig.compare(i, 19, "[Ljava/lang/String;") == 0) {
            args.push_back(L(stringArray({std::string("1")})));
            i += 19;
        } else if (sig.compare(i, 2, "[I") == 0) {
            args.push_back(L(intArray({11})));
            i += 2;
        } else if (sig.compare(i, 2, "[B") == 0) {
            jbyteArray b = e->NewByteArray(3);
            args.push_back(L(b));
            i += 2;
        } else if (sig[i] == 'I') {
            args.push_back(I(1));
            ++i;
        } else if (sig[i] == 'J') {
            args.push_back(J(5));
            ++i;
        } else {
            // What is left is taken as a boolean, the one remaining type in kNatives. A row with
            // another type, such as a float, needs its own branch first.
            args.push_back(Z(true));
            ++i;
        }
    }
    return args;
}

// Plays five game parts at once. They write to one list, so a test can check the order of calls
// across them. The question methods answer fixed values and leave no line, and the invited friends
// go only to json.
struct Recorder : SocialCalls, RequestCalls, WebServiceCalls, LeaderboardCalls, ScreenCalls {
    std::vector<std::string> seen;
    std::vector<IncomingFriendRequest> requests;
    std::vector<int64_t> ids;
    std::string json;
    void loginFinished() override { seen.push_back("loginFinished"); }
    void setPlayer(const std::string& id, const std::string& f, const std::string& l) override {
        seen.push_back("setPlayer " + id + "|" + f + "|" + l);
    }
    void syncronizePlayerLevel(const std::string& id, int level) override {
        seen.push_back("syncronizePlayerLevel " + id + " " + std::to_string(level));
    }
    int friendsQuantity() override { return 3; }
    bool isActiveFriend(const std::string& id) override { return id == "42"; }
    void insertNewRequests(int64_t player, const std::vector<IncomingFriendRequest>& r, int last) override {
        seen.push_back("insertNewRequests " + std::to_string(player) + " " + std::to_string(last));
        requests = r;
    }
    void loadRequests(int64_t player) override { seen.push_back("loadRequests " + std::to_string(player)); }
    void sendRequestToFriends(const std::string& a, int item, const std::vector<int64_t>& i) override {
        seen.push_back("sendRequestToFriends " + a + " " + std::to_string(item));
        ids = i;
    }
    void statisticSendInvitedFriends(const Json::Value& v) override {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        json = Json::writeString(b, v);
    }
    void disableButtonByTag(int tag) override { seen.push_back("disableButtonByTag " + std::to_string(tag)); }
    void reloadWorldMap() override { seen.push_back("reloadWorldMap"); }
    void backToWorldMap() override { seen.push_back("backToWorldMap"); }
};

} // namespace

// Gives each test its own data folder, a fixed time, an empty main-thread queue and empty Java
// records. The game objects are shared singletons, so a value left by one test would otherwise be
// seen by the next.
class JniTest : public ::testing::Test {
protected:
    static constexpr int64_t kNow = 1772892000;

    void SetUp() override {
        ASSERT_NE(env(), nullptr);
        engine::DataDir::setOverride(folder.path());
        engine::WallClock::set(kNow);
        JavaBridge::setBackend(std::make_shared<JniBackend>());
        CorvelLog::install();
        engine::SettingsStore::reopenShared();
        MainThreadQueue::shared().clear();
        GameManager::GetInstance()->reset();
        SaveGame::GetInstance()->reload();
        // Throws away what the setup itself told Java, so that a test can compare the whole
        // record.
        takeCalls();
        takeLog();
    }
    void TearDown() override {
        // The targets point into rec, which dies with the fixture, so they are taken back first.
        // The unary plus turns each lambda into a plain function pointer; without it the five
        // would have different types and could not share one list.
        for (auto set : {+[] { NativeTargets::setSocial(nullptr); }, +[] { NativeTargets::setRequests(nullptr); },
                         +[] { NativeTargets::setWebService(nullptr); }, +[] { NativeTargets::setLeaderboards(nullptr); },
                         +[] { NativeTargets::setScreens(nullptr); }})
            set();
        MainThreadQueue::shared().clear();
        // JniBackend skips calls while an exception is pending, so one left here would make later
        // tests fail for no reason of their own.
        EXPECT_FALSE(env()->ExceptionCheck()) << "a Java exception was left pending";
        engine::WallClock::useSystem();
        engine::DataDir::clearOverride();
    }
    void useRecorder() {
        NativeTargets::setSocial(&rec);
        NativeTargets::setRequests(&rec);
        NativeTargets::setWebService(&rec);
        NativeTargets::setLeaderboards(&rec);
        NativeTargets::setScreens(&rec);
    }
    // Plays the game's main loop: moves clock forward in steps of a sixtieth of a second and
    // drains the queue after each. The small margin keeps rounding from adding a step, so 1/60
    // gives one frame and 0.2 gives twelve.
    void frames(double seconds) {
        for (double end = clock + seconds; clock < end - 1e-9;) {
            clock += 1.0 / 60.0;
            MainThreadQueue::shared().drain(clock);
        }
    }

    TempFolder folder;
    Recorder rec;
    double clock = 0;
};

// ---- game -> Java

TEST_F(JniTest, EveryTabledOperationReachesJavaWithItsSignatureAndArguments) {
    // What the doubles answer, as text.
    const std::map<std::string, std::string> answers = {
        {"getIsLoggedIn", "true"}, {"getPlayerID", "100001234567890"}, {"getPlayerLevel", "37"},
        {"getAccessToken", "token-\xf0\x9f\x8e\x83"}, {"getUserInformation", "info:a0"}, {"getUserTimeZone", "-5"},
        {"hasConnectivity", "true"}, {"getDeviceModel", "Test Phone"}, {"getSystemVersion", "4.4.2"},
        {"getDeviceLanguage", "es"}, {"getDeviceCountry", "AR"}, {"getInstallReferrer", "utm_source=test"},
        {"getTimeZone", "-3.5"}, {"getAppVersion", "1.6.1-jvm"}, {"canShowRating", "true"},
    };
    // Each row is called with made-up arguments built from its signature, so a new row in
    // javaOperations is covered without a new test. One that returns a value also needs an entry
    // in answers, because at throws for a missing name.
    for (const JavaOperation& op : javaOperations()) {
        const std::string sig = op.signature;
        std::vector<std::string> texts;
        std::vector<JavaArg> args;
        std::string expected = op.method;
        // JavaArg carries a plain pointer to the text, and growing the vector would move these
        // short strings. Eight places are enough as long as no signature has more text parameters.
        texts.reserve(8);
        for (size_t i = 1; sig[i] != ')';) {
            const size_t k = args.size();
            if (sig[i] == 'L') {
                // Texts are a0, a1 and so on by position, numbers the position plus 7. A method
                // taking a text and an int is therefore expected in the record as its name, a
                // space and a0,8.
                texts.push_back("a" + std::to_string(k));
                args.push_back(JavaArg::ofText(texts.back().c_str()));
                expected += (k ? "," : " ") + texts.back();
                i = sig.find(';', i) + 1;
            } else {
                args.push_back(JavaArg::ofInt(static_cast<int>(k) + 7));
                expected += (k ? "," : " ") + std::to_string(k + 7);
                ++i;
            }
        }
        const std::string ret = sig.substr(sig.find(')') + 1);
        const JavaResult kind = ret == "V"   ? JavaResult::Void
                                : ret == "Z" ? JavaResult::Bool
                                : ret == "I" ? JavaResult::Int
                                : ret == "J" ? JavaResult::Long
                                : ret == "F" ? JavaResult::Float
                                             : JavaResult::String;
        const JavaValue v = JavaBridge::call(op.method, op.classPath, kind, args);
        ASSERT_FALSE(env()->ExceptionCheck());

        // This call lands in the doubles' log record, not in the call record, so it is compared
        // there and the usual checks are passed over.
        if (std::string(op.method) == "logCrashLytics") {
            EXPECT_EQ(takeLog(), std::vector<std::string>{"a0"});
            continue;
        }
        EXPECT_EQ(takeCalls(), std::vector<std::string>{expected}) << op.method << sig;
        std::string got;
        char f[32];
        switch (kind) {
        case JavaResult::Void: break;
        case JavaResult::Bool: got = v.z ? "true" : "false"; break;
        case JavaResult::Int: got = std::to_string(v.i); break;
        case JavaResult::Long: got = std::to_string(v.j); break;
        case JavaResult::Float: std::snprintf(f, sizeof f, "%g", v.f); got = f; break;
        case JavaResult::String: got = v.s; break;
        }
        if (kind != JavaResult::Void) {
            EXPECT_EQ(got, answers.at(op.method)) << op.method;
        }
    }
}

TEST_F(JniTest, TheCallersSpeakToJavaAsTheAndroidSideExpects) {
    // The version was already fetched from Java during setup, whose calls are thrown away, so no
    // getAppVersion line appears in the exact list below.
    EXPECT_EQ(SaveGame::GetInstance()->getAppVersion(), "1.6.1-jvm");
    FacebookCaller::postOpenGraphWinBooster(3);
    FacebookCaller::sendAskLifesRequestToSelectedFriends({"11", "12"});
    GeneralCaller::notifications(0, 0, 43200);
    GeneralCaller::levelScore(10003, 4500);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"tryPostWinBooster null,null", "addIDToAskLivesRequest 11",
                                                     "addIDToAskLivesRequest 12", "sendAskLivesRequest",
                                                     "notifications 0,0,43200", "levelScore L10003_4500"}));
    // Text Java's own UTF-8 flavour would mangle: a character beyond the
    // first 65536.
    const std::string odd("\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\x83");
    EXPECT_EQ(FacebookCaller::getUserInformation(odd), "info:" + odd);
}

TEST_F(JniTest, AMissingOrFailingMethodAnswersZeroAndTheGameGoesOn) {
    const char* const N = kActivityClass;
    EXPECT_EQ(JavaBridge::jniCommonIntCall("noSuchMethod", N), 0);
    EXPECT_EQ(JavaBridge::jniCommonStringCall("noSuchMethod", N), "");
    EXPECT_FALSE(JavaBridge::jniCommonBoolCall("noSuchMethod", N));
    EXPECT_EQ(JavaBridge::jniCommonLongCall("noSuchMethod", N), 0);
    EXPECT_EQ(JavaBridge::jniCommonFloatCall("noSuchMethod", N), 0.0f);
    // The signature follows the argument given, a text, while the lookup needs an exact match. The
    // call therefore ends as a missing method and does not hand setLevel a value of the wrong
    // type.
    JavaBridge::jniCommonVoidCall("setLevel", N, "a text where an int belongs");
    EXPECT_EQ(JavaBridge::jniCommonIntCall("getPlayerLevel", "com/dizoridizaz/nocturna/Missing"), 0);
    EXPECT_EQ(JavaBridge::jniCommonIntCall("explode", N), 0);
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_TRUE(takeCalls().empty());

    const auto log = takeLog();
    EXPECT_TRUE(contains(log, "no method noSuchMethod()I in com/dizoridizaz/nocturna/Nocturna"));
    EXPECT_TRUE(contains(log, "no method setLevel(Ljava/lang/String;)V"));
    EXPECT_TRUE(contains(log, "class com/dizoridizaz/nocturna/Missing not found"));
    EXPECT_TRUE(contains(log, "explode()I threw"));

    // After all these failures an ordinary call still gets its true answer; a leftover exception
    // would have made the backend skip it and return false.
    EXPECT_TRUE(GeneralCaller::canShowRating());
}

TEST_F(JniTest, LongLogLinesReachTheCrashReporterCutAndEngineLinesToo) {
    // 20000 characters go in and 16383 come out; the shorter lines that follow arrive whole, and
    // the tag is left out of the recorded text.
    CorvelLog::uLog("%s", std::string(20000, 'x').c_str());
    engine::log("engine %d", 1);
    CorvelLog::uLog_tag("tag", "with a tag");
    EXPECT_EQ(takeLog(), (std::vector<std::string>{std::string(16383, 'x'), "engine 1", "with a tag"}));
}

TEST_F(JniTest, AThreadStartedOutsideJavaIsAttachedAndItsReferencesFreed) {
    std::string model;
    bool attached = false;
    // The VM does not know a std::thread, so the first call attaches it and has to find the
    // classes through the kept loader. Each of the 3000 rounds creates a class and a string
    // reference, which would pile up if the frames did not release them.
    std::thread worker([&] {
        for (int i = 0; i < 3000; ++i) model = GeneralCaller::getDeviceModel();
        JNIEnv* e = nullptr;
        // GetEnv reports whether this thread is attached without attaching it, unlike jni::env. It
        // is asked inside the worker, because the thread is detached when it ends.
        attached = vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) == JNI_OK;
    });
    worker.join();
    EXPECT_EQ(model, "Test Phone");
    EXPECT_TRUE(attached);
    EXPECT_EQ(takeCalls().size(), 3000u);
}

// ---- Java -> game

TEST_F(JniTest, EveryNativeMethodOfCppCallerIsExportedUnderItsJavaName) {
    // The table covers every native method the class declares.
    JNIEnv* e = env();
    jclass caller = e->FindClass("com/dizoridizaz/nocturna/CppCaller");
    jclass classClass = e->FindClass("java/lang/Class");
    jclass methodClass = e->FindClass("java/lang/reflect/Method");
    // getDeclaredMethods lists private methods too but no inherited ones, so the count covers what
    // CppCaller itself declares.
    auto methods = static_cast<jobjectArray>(e->CallObjectMethod(
        caller, e->GetMethodID(classClass, "getDeclaredMethods", "()[Ljava/lang/reflect/Method;")));
    ASSERT_FALSE(e->ExceptionCheck());
    jmethodID modifiers = e->GetMethodID(methodClass, "getModifiers", "()I");
    size_t natives = 0;
    for (jsize i = 0; i < e->GetArrayLength(methods); ++i) {
        jobject m = e->GetObjectArrayElement(methods, i);
        const jint flags = e->CallIntMethod(m, modifiers);
        ASSERT_FALSE(e->ExceptionCheck());
        if (flags & 0x100) ++natives; // Modifier.NATIVE
        e->DeleteLocalRef(m);
    }
    e->DeleteLocalRef(methods);
    e->DeleteLocalRef(methodClass);
    e->DeleteLocalRef(classClass);
    e->DeleteLocalRef(caller);
    EXPECT_EQ(natives, std::size(kNatives));

    // Each one links and runs (an unexported one throws UnsatisfiedLinkError).
    for (const Native& n : kNatives) {
        // Releases the sample arguments, which callNative leaves alone, before the next method.
        e->PushLocalFrame(16);
        EXPECT_FALSE(callNative(n.name, n.sig, sampleArgs(n.sig)).threw) << n.name;
        e->PopLocalFrame(nullptr);
    }
    // Some natives only queue work. Four seconds of frames let it run, here with no recorder set,
    // and TearDown then looks for a pending exception.
    frames(4.0);
}

TEST_F(JniTest, SavedValuesAndGameQuestionsRoundTripThroughJava) {
    const std::string id = "persist-\xc3\xa9-\xf0\x9f\x8e\x83";
    EXPECT_FALSE(callNative("setDevicePersistentId", "(Ljava/lang/String;)V", {S(id.c_str())}).threw);
    EXPECT_EQ(callNative("getDevicePersistentId", "()Ljava/lang/String;").s, id);
    EXPECT_FALSE(callNative("hasDeviceCorvelId", "()Z").z);
    callNative("setDeviceCorvelId", "(Ljava/lang/String;)V", {S(nullptr)});
    EXPECT_FALSE(callNative("hasDeviceCorvelId", "()Z").z);
    callNative("setDeviceCorvelId", "(Ljava/lang/String;)V", {S("corvel-1")});
    EXPECT_TRUE(callNative("hasDeviceCorvelId", "()Z").z);
    callNative("setAdvertisingTrackingEnabled", "(Z)V", {Z(true)});
    // Reopening the settings and reloading the save drops what is in memory, so the values below
    // must come from storage.
    engine::SettingsStore::reopenShared();
    SaveGame::GetInstance()->reload();
    EXPECT_EQ(SaveGame::GetInstance()->getPersistentId(), id) << "saved values are flushed";
    EXPECT_EQ(SaveGame::GetInstance()->getCorvelId(), "corvel-1");
    EXPECT_TRUE(SaveGame::GetInstance()->getAdvertisingTrackingEnabled());
    EXPECT_EQ(callNative("getLastFacebookID", "()Ljava/lang/String;").s, "default");

    // The save counts levels from 0 and the game from 1: index 1 here is level 2, which is why the
    // questions for currentLevel 2 answer 2500 and the last unlocked level is 2.
    SaveGame::GetInstance()->setLevelUnlocked(1, true);
    SaveGame::GetInstance()->setHighScore(1, 2500);
    GameManager* gm = GameManager::GetInstance();
    gm->currentLevel = 2;
    gm->session().score = 990;
    EXPECT_EQ(callNative("getLevel", "()I").i, 2);
    EXPECT_EQ(callNative("getScore", "()I").i, 990);
    EXPECT_EQ(callNative("getHighscore", "()I").i, 2500);
    EXPECT_EQ(callNative("getLastUnlockedLevel", "()I").i, 2);
    EXPECT_EQ(callNative("getMaxLevels", "()I").i, 120);
    EXPECT_EQ(callNative("getKSLAdd", "()I").i, 10000);
    EXPECT_TRUE(callNative("inLoading", "()Z").z);
    EXPECT_FALSE(callNative("inWorldMap", "()Z").z);
    EXPECT_FALSE(callNative("isWebServiceOn", "()Z").z);
    engine::SettingsStore::shared().setBool("isWebServiceOn", true);
    EXPECT_TRUE(callNative("isWebServiceOn", "()Z").z);
    EXPECT_FALSE(callNative("getEngineDebug", "()Z").z);
}

TEST_F(JniTest, JavaValuesAreConvertedAndBadEntriesSkipped) {
    useRecorder();
    // The null last name arrives as an empty text, hence the recorded line that ends in a bar.
    callNative("setPlayer", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
               {S("1001"), S("Wanda \xf0\x9f\xa7\x99"), S(nullptr)});
    callNative("syncronizePlayerLevel", "(Ljava/lang/String;I)V", {S(nullptr), I(4)});
    callNative("userLoggedIn", "(Ljava/lang/String;)V", {S(nullptr)});
    EXPECT_EQ(callNative("getFriendsQuantity", "()I").i, 3);
    EXPECT_TRUE(callNative("isActiveFriend", "(Ljava/lang/String;)Z", {S("42")}).z);
    EXPECT_FALSE(callNative("isActiveFriend", "(Ljava/lang/String;)Z", {S(nullptr)}).z);

    // Four requests announced; one array holds three, one entry is null,
    // one id is not a number.
    using T = CppCaller::Text;
    // I(3) is the index of the last entry, not a count. Entry 0 survives; 1 has no sender, 2 has x
    // for one, and 3 has no item because the int array is one short. The receiver is told 0, the
    // last index of the one left.
    callNative("insertNewRequests", "(JI[Ljava/lang/String;[I[Ljava/lang/String;[Ljava/lang/String;)V",
               {J(100001234567890LL), I(3), L(stringArray({T("10"), T(), T("x"), T("13")})), L(intArray({11, 4, 5})),
                L(stringArray({T("ASK"), T("GIVE"), T("GIVE"), T("GIVE")})),
                L(stringArray({T("2026-03-01"), T("2026-03-02"), T("2026-03-03"), T("2026-03-04")}))});
    ASSERT_EQ(rec.requests.size(), 1u);
    EXPECT_EQ(rec.requests[0].senderId, "10");
    EXPECT_EQ(rec.requests[0].itemId, 11);
    EXPECT_EQ(rec.requests[0].date, "2026-03-01");
    // Missing arrays count as an empty batch, and the last index becomes -1.
    callNative("insertNewRequests", "(JI[Ljava/lang/String;[I[Ljava/lang/String;[Ljava/lang/String;)V",
               {J(7), I(2), L(nullptr), L(nullptr), L(nullptr), L(nullptr)});
    EXPECT_TRUE(rec.requests.empty());

    // A text has to be a number from end to end: 12a is dropped and not read as 12, and the null
    // goes too, leaving two ids.
    callNative("sendRequestToFriends", "(Ljava/lang/String;I[Ljava/lang/String;)V",
               {S("ask_life"), I(11), L(stringArray({T("100001234567890"), T("12a"), T(), T("77")}))});
    EXPECT_EQ(rec.ids, (std::vector<int64_t>{100001234567890LL, 77}));
    callNative("statisticSendInvitedFriends", "([Ljava/lang/String;)V", {L(stringArray({T("5"), T("five")}))});
    EXPECT_EQ(rec.json, "[5]");
    callNative("downloadPhotoFinished", "([BLjava/lang/String;)V", {L(nullptr), S(nullptr)});

    EXPECT_EQ(rec.seen, (std::vector<std::string>{"setPlayer 1001|Wanda \xf0\x9f\xa7\x99|", "insertNewRequests 100001234567890 0",
                                                  "insertNewRequests 7 -1", "sendRequestToFriends ask_life 11"}));
}

TEST_F(JniTest, SceneWorkFromJavaWaitsForTheGamesFrames) {
    useRecorder();
    GameManager::GetInstance()->currentScene = SceneWorldMap;
    callNative("loginCallBack", "()V");
    callNative("reloadWorldMap", "()V");
    callNative("loadFBRequests", "(J)V", {J(55)});
    callNative("disableLeaderboardButtonByTag", "(I)V", {I(8)});
    callNative("backToWorldMap", "()V"); // not during level play: dropped
    // Nothing has reached the targets yet, as no frame has drained the queue. The player id is
    // different: loadFBRequests sets it at once.
    EXPECT_TRUE(rec.seen.empty());
    EXPECT_EQ(GameManager::GetInstance()->socialPlayerId, 55);
    // A single frame runs three of the calls in the order they were made; the reload has a delay
    // and follows within the next 0.2 seconds.
    frames(1.0 / 60.0);
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"loginFinished", "loadRequests 55", "disableButtonByTag 8"}));
    frames(0.2);
    EXPECT_EQ(rec.seen.back(), "reloadWorldMap");
    // Long enough for a late or repeated call to show. Four lines in all means that the reload ran
    // once and backToWorldMap was not passed on.
    frames(4.0);
    EXPECT_EQ(rec.seen.size(), 4u);
}

TEST_F(JniTest, CallsForPartsNotYetBuiltAreLoggedNoOps) {
    GameManager::GetInstance()->currentScene = SceneWorldMap;
    callNative("loginCallBack", "()V");
    callNative("sendRequestToFriends", "(Ljava/lang/String;I[Ljava/lang/String;)V",
               {S("give"), I(4), L(stringArray({std::string("1")}))});
    callNative("updateOwlLabel", "()V");
    frames(0.5);
    const auto log = takeLog();
    EXPECT_TRUE(contains(log, "loginCallBack: nothing handles it yet"));
    EXPECT_TRUE(contains(log, "sendRequestToFriends: nothing handles it yet"));
    EXPECT_TRUE(contains(log, "updateOwlLabel: nothing handles it yet"));
    // A question without a handler answers zero; with the recorder in place it would be 3.
    EXPECT_EQ(callNative("getFriendsQuantity", "()I").i, 0);
}
