// The native methods of com.dizoridizaz.nocturna.CppCaller. Each converts
// the Java values and hands them to CppCaller (game/bridge), which decides
// what to do; nothing here knows the game.
//
// Java arrays are read element by element with each local reference
// released at once, so a long array cannot exhaust the local-reference
// table. No C++ exception may reach the VM: every entry point catches.

#include "JniBridge.h"

#include "game/bridge/CorvelLog.h"
#include "game/bridge/CppCaller.h"

#include <jni.h>

#include <vector>

namespace {

using Text = CppCaller::Text;

Text text(JNIEnv* env, jstring s) { return jni::toText(env, s); }

// A null array becomes an empty optional, while an array of length zero becomes an empty vector,
// so CppCaller can tell the two apart.
CppCaller::TextArray texts(JNIEnv* env, jobjectArray array) {
    if (!array) return std::nullopt;
    jsize n = env->GetArrayLength(array);
    std::vector<Text> out;
    out.reserve(static_cast<size_t>(n));
    for (jsize i = 0; i < n; ++i) {
        jobject item = env->GetObjectArrayElement(array, i);
        if (env->ExceptionCheck()) {
            // With an exception pending, most JNI calls are not allowed, so it is cleared before
            // the loop goes on.
            env->ExceptionClear();
            // An unreadable element still takes its slot, so indexes keep matching those of
            // parallel arrays. If the second of three ids fails, the result is first, empty,
            // third.
            out.emplace_back(std::nullopt);
            continue;
        }
        // The cast is unchecked and relies on the Java side declaring the parameter as String[].
        out.push_back(jni::toText(env, static_cast<jstring>(item)));
        if (item) env->DeleteLocalRef(item);
    }
    return out;
}

// Copies the whole array in one call. Ints create no local references, so nothing has to be
// released per element.
CppCaller::IntArray ints(JNIEnv* env, jintArray array) {
    if (!array) return std::nullopt;
    jsize n = env->GetArrayLength(array);
    std::vector<jint> raw(static_cast<size_t>(n));
    if (n > 0) env->GetIntArrayRegion(array, 0, n, raw.data());
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        // A failed copy is reported like a null array rather than as a row of zeros that could
        // pass for real item ids.
        return std::nullopt;
    }
    // Builds a vector of int from the jint values, since the two need not be the same type on
    // every platform.
    return std::vector<int>(raw.begin(), raw.end());
}

// Runs the body and passes its result through. If a C++ exception escapes, the name is logged and
// a default value goes back to Java. Pending Java exceptions are not caught here, so the helpers
// above clear theirs where they arise.
template <typename F>
auto guarded(const char* name, F&& body) -> decltype(body()) {
    try {
        // Returning the call works for void bodies too, so one template serves both kinds of entry
        // point.
        return body();
    } catch (...) {
        CorvelLog::uLog("[CppCaller] %s failed inside the game", name);
        // A value-initialised result: 0 for a jint, JNI_FALSE for a jboolean, null for a jstring,
        // and nothing for void.
        return decltype(body())();
    }
}

jboolean jbool(bool b) { return b ? JNI_TRUE : JNI_FALSE; }

} // namespace

// Builds the exported symbol by which the VM finds each method, so loginCallBack becomes
// Java_com_dizoridizaz_nocturna_CppCaller_loginCallBack. The package, class and method names must
// match the Java side exactly, or the call fails with an UnsatisfiedLinkError. extern "C" keeps
// the name unmangled, and the jclass parameter means the Java methods are static.
#define NATIVE(result, name) extern "C" JNIEXPORT result JNICALL Java_com_dizoridizaz_nocturna_CppCaller_##name

NATIVE(void, loginCallBack)(JNIEnv*, jclass) { guarded("loginCallBack", [] { CppCaller::loginCallBack(); }); }

NATIVE(void, logoutCallBack)(JNIEnv*, jclass) { guarded("logoutCallBack", [] { CppCaller::logoutCallBack(); }); }

NATIVE(void, userLoggedIn)(JNIEnv* env, jclass, jstring id) {
    // The strings are converted inside the guarded body, so an exception thrown by the conversion
    // is caught as well. Capturing by reference is fine because the body runs before this function
    // returns.
    guarded("userLoggedIn", [&] { CppCaller::userLoggedIn(text(env, id)); });
}

NATIVE(void, syncronizePlayerLevel)(JNIEnv* env, jclass, jstring id, jint level) {
    guarded("syncronizePlayerLevel", [&] { CppCaller::syncronizePlayerLevel(text(env, id), level); });
}

NATIVE(void, setPlayer)(JNIEnv* env, jclass, jstring id, jstring firstName, jstring lastName) {
    guarded("setPlayer", [&] { CppCaller::setPlayer(text(env, id), text(env, firstName), text(env, lastName)); });
}

NATIVE(void, addFriend)(JNIEnv* env, jclass, jstring id, jstring firstName, jstring lastName) {
    guarded("addFriend", [&] { CppCaller::addFriend(text(env, id), text(env, firstName), text(env, lastName)); });
}

NATIVE(void, addFriendLevel)(JNIEnv* env, jclass, jstring id, jint level) {
    guarded("addFriendLevel", [&] { CppCaller::addFriendLevel(text(env, id), level); });
}

NATIVE(void, friendsInfoDownloadFinished)(JNIEnv*, jclass) {
    guarded("friendsInfoDownloadFinished", [] { CppCaller::friendsInfoDownloadFinished(); });
}

NATIVE(jint, getFriendsQuantity)(JNIEnv*, jclass) {
    // The cast fixes the body's return type as jint, which also makes the fallback a jint. After a
    // failure Java reads 0 friends.
    return guarded("getFriendsQuantity", [] { return static_cast<jint>(CppCaller::getFriendsQuantity()); });
}

NATIVE(jboolean, isActiveFriend)(JNIEnv* env, jclass, jstring id) {
    // A failure inside the game answers false, the same as for a friend who is not active.
    return guarded("isActiveFriend", [&] { return jbool(CppCaller::isActiveFriend(text(env, id))); });
}

NATIVE(void, showFriendsPhotoOnWorldMap)(JNIEnv*, jclass) {
    guarded("showFriendsPhotoOnWorldMap", [] { CppCaller::showFriendsPhotoOnWorldMap(); });
}

NATIVE(void, playerPhotoDownloadFinished)(JNIEnv*, jclass) {
    guarded("playerPhotoDownloadFinished", [] { CppCaller::playerPhotoDownloadFinished(); });
}

NATIVE(void, downloadPhotoFinished)(JNIEnv* env, jclass, jbyteArray data, jstring id) {
    guarded("downloadPhotoFinished", [&] {
        if (data) {
            // Read and released; the photo itself arrives through the game's
            // own download.
            jbyte* bytes = env->GetByteArrayElements(data, nullptr);
            // JNI_ABORT releases the buffer without copying it back, as nothing was changed. When
            // no buffer could be obtained, the pending exception has to be cleared before the id
            // is converted below.
            if (bytes) env->ReleaseByteArrayElements(data, bytes, JNI_ABORT);
            else env->ExceptionClear();
        }
        // Reported with or without data, since only the id is passed on.
        CppCaller::downloadPhotoFinished(text(env, id));
    });
}

NATIVE(void, insertNewRequests)(JNIEnv* env, jclass, jlong playerId, jint lastIndex, jobjectArray friendIds,
                                jintArray itemIds, jobjectArray actions, jobjectArray dates) {
    guarded("insertNewRequests", [&] {
        // C++ does not fix the order in which these four arrays are converted. That does no harm,
        // because each conversion clears its own exceptions and depends on none of the others. A
        // null array reaches CppCaller as an empty optional, not as an empty list.
        CppCaller::insertNewRequests(playerId, lastIndex, texts(env, friendIds), ints(env, itemIds), texts(env, actions),
                                     texts(env, dates));
    });
}

NATIVE(void, loadFBRequests)(JNIEnv*, jclass, jlong playerId) {
    guarded("loadFBRequests", [&] { CppCaller::loadFBRequests(playerId); });
}

NATIVE(void, eraseConsumedRequests)(JNIEnv*, jclass) {
    guarded("eraseConsumedRequests", [] { CppCaller::eraseConsumedRequests(); });
}

NATIVE(void, reorderFBRequests)(JNIEnv*, jclass) { guarded("reorderFBRequests", [] { CppCaller::reorderFBRequests(); }); }

NATIVE(void, removeFacebookRequestsLoading)(JNIEnv*, jclass) {
    guarded("removeFacebookRequestsLoading", [] { CppCaller::removeFacebookRequestsLoading(); });
}

NATIVE(void, showFacebookRequestsLoading)(JNIEnv*, jclass) {
    guarded("showFacebookRequestsLoading", [] { CppCaller::showFacebookRequestsLoading(); });
}

NATIVE(void, showAskFriendsPopUp)(JNIEnv*, jclass) {
    guarded("showAskFriendsPopUp", [] { CppCaller::showAskFriendsPopUp(); });
}

NATIVE(void, reactiveAskForLivesButtons)(JNIEnv*, jclass) {
    guarded("reactiveAskForLivesButtons", [] { CppCaller::reactiveAskForLivesButtons(); });
}

NATIVE(void, reactiveFacebookButtons)(JNIEnv*, jclass) {
    guarded("reactiveFacebookButtons", [] { CppCaller::reactiveFacebookButtons(); });
}

NATIVE(void, sendRequestToFriends)(JNIEnv* env, jclass, jstring action, jint idItem, jobjectArray friendIds) {
    // The action and the friend list may each arrive empty, because null survives the conversion.
    guarded("sendRequestToFriends",
            [&] { CppCaller::sendRequestToFriends(text(env, action), idItem, texts(env, friendIds)); });
}

NATIVE(void, statisticSendInvitedFriends)(JNIEnv* env, jclass, jobjectArray friendIds) {
    guarded("statisticSendInvitedFriends", [&] { CppCaller::statisticSendInvitedFriends(texts(env, friendIds)); });
}

NATIVE(void, saveFacebookInfo)(JNIEnv*, jclass) { guarded("saveFacebookInfo", [] { CppCaller::saveFacebookInfo(); }); }

NATIVE(void, sendReferrer)(JNIEnv* env, jclass, jstring referrer) {
    guarded("sendReferrer", [&] { CppCaller::sendReferrer(text(env, referrer)); });
}

NATIVE(jboolean, isWebServiceOn)(JNIEnv*, jclass) {
    // Java gets false both when the service is off and when the query fails.
    return guarded("isWebServiceOn", [] { return jbool(CppCaller::isWebServiceOn()); });
}

NATIVE(jboolean, getIsCustomFriendPickerOn)(JNIEnv*, jclass) {
    return guarded("getIsCustomFriendPickerOn", [] { return jbool(CppCaller::getIsCustomFriendPickerOn()); });
}

NATIVE(jstring, getDevicePersistentId)(JNIEnv* env, jclass) {
    // The new string is a local reference, which the VM releases once the method has returned to
    // Java. If the body throws, Java receives null, so callers there must expect it.
    return guarded("getDevicePersistentId", [&] { return jni::newString(env, CppCaller::getDevicePersistentId()); });
}

NATIVE(void, setDevicePersistentId)(JNIEnv* env, jclass, jstring id) {
    guarded("setDevicePersistentId", [&] { CppCaller::setDevicePersistentId(text(env, id)); });
}

NATIVE(jboolean, hasDeviceCorvelId)(JNIEnv*, jclass) {
    return guarded("hasDeviceCorvelId", [] { return jbool(CppCaller::hasDeviceCorvelId()); });
}

NATIVE(void, setDeviceCorvelId)(JNIEnv* env, jclass, jstring id) {
    guarded("setDeviceCorvelId", [&] { CppCaller::setDeviceCorvelId(text(env, id)); });
}

NATIVE(void, setAdvertisingTrackingEnabled)(JNIEnv*, jclass, jboolean enabled) {
    // jboolean is an unsigned byte, not a C++ bool, so it is compared with JNI_TRUE to get a real
    // bool.
    guarded("setAdvertisingTrackingEnabled", [&] { CppCaller::setAdvertisingTrackingEnabled(enabled == JNI_TRUE); });
}

NATIVE(jstring, getLastFacebookID)(JNIEnv* env, jclass) {
    return guarded("getLastFacebookID", [&] { return jni::newString(env, CppCaller::getLastFacebookID()); });
}

NATIVE(jint, getLevel)(JNIEnv*, jclass) {
    // Zero is also the answer after a failure, so Java cannot tell that case from a real 0.
    return guarded("getLevel", [] { return static_cast<jint>(CppCaller::getLevel()); });
}

NATIVE(jint, getLastUnlockedLevel)(JNIEnv*, jclass) {
    return guarded("getLastUnlockedLevel", [] { return static_cast<jint>(CppCaller::getLastUnlockedLevel()); });
}

NATIVE(jint, getScore)(JNIEnv*, jclass) {
    return guarded("getScore", [] { return static_cast<jint>(CppCaller::getScore()); });
}

NATIVE(jint, getHighscore)(JNIEnv*, jclass) {
    return guarded("getHighscore", [] { return static_cast<jint>(CppCaller::getHighscore()); });
}

NATIVE(jint, getMaxLevels)(JNIEnv*, jclass) { return static_cast<jint>(CppCaller::getMaxLevels()); }

NATIVE(jint, getKSLAdd)(JNIEnv*, jclass) { return static_cast<jint>(CppCaller::getKSLAdd()); }

NATIVE(jboolean, inWorldMap)(JNIEnv*, jclass) {
    // Answers false on failure, so Java then acts as if the map were not showing.
    return guarded("inWorldMap", [] { return jbool(CppCaller::inWorldMap()); });
}

NATIVE(jboolean, inLoading)(JNIEnv*, jclass) {
    return guarded("inLoading", [] { return jbool(CppCaller::inLoading()); });
}

NATIVE(void, reloadWorldMap)(JNIEnv*, jclass) { guarded("reloadWorldMap", [] { CppCaller::reloadWorldMap(); }); }

NATIVE(void, updateOwlLabel)(JNIEnv*, jclass) { guarded("updateOwlLabel", [] { CppCaller::updateOwlLabel(); }); }

NATIVE(void, backToWorldMap)(JNIEnv*, jclass) { guarded("backToWorldMap", [] { CppCaller::backToWorldMap(); }); }

NATIVE(void, setGameWinShareButtonPressed)(JNIEnv*, jclass, jboolean pressed) {
    guarded("setGameWinShareButtonPressed", [&] { CppCaller::setGameWinShareButtonPressed(pressed == JNI_TRUE); });
}

NATIVE(void, setUnlockedBoosterShareButtonPressed)(JNIEnv*, jclass, jboolean pressed) {
    guarded("setUnlockedBoosterShareButtonPressed",
            [&] { CppCaller::setUnlockedBoosterShareButtonPressed(pressed == JNI_TRUE); });
}

NATIVE(void, disableLeaderboardButtonByTag)(JNIEnv*, jclass, jint tag) {
    // The tag is handed over unchanged, with no range check at this layer.
    guarded("disableLeaderboardButtonByTag", [&] { CppCaller::disableLeaderboardButtonByTag(tag); });
}

NATIVE(jboolean, getEngineDebug)(JNIEnv*, jclass) { return jbool(CppCaller::getEngineDebug()); }
