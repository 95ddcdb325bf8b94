/*
 * Turns each C++ call about the device, notifications, rating, feedback or events into one static
 * Java call on the activity class. Each method passes its Java method name, the shared class path
 * and its arguments to a JavaBridge helper. The helper's name fixes the result type and the C++
 * argument types fix the rest of the signature, so changing a parameter type here also changes
 * which Java method is looked up. Nothing is kept between calls.
 */
#include "game/bridge/GeneralCaller.h"

#include "game/bridge/JavaBridge.h"
#include "game/bridge/JavaOperations.h"

#include <cstdio>

namespace {
// Both names point to the same literal, the one the operation table uses for the activity's rows.
constexpr const char* C = kActivityClass;
}

std::string GeneralCaller::getDeviceModel() { return JavaBridge::jniCommonStringCall("getDeviceModel", C); }
std::string GeneralCaller::getSystemVersion() { return JavaBridge::jniCommonStringCall("getSystemVersion", C); }
std::string GeneralCaller::getDeviceLanguage() { return JavaBridge::jniCommonStringCall("getDeviceLanguage", C); }
std::string GeneralCaller::getDeviceCountry() { return JavaBridge::jniCommonStringCall("getDeviceCountry", C); }
std::string GeneralCaller::getInstallReferrer() {
    return JavaBridge::jniCommonStringCall("getInstallReferrer", C);
}
float GeneralCaller::getTimeZone() { return JavaBridge::jniCommonFloatCall("getTimeZone", C); }
// "NULL" is a four-letter text, not a null pointer. It makes the call take one String, as the
// table's row for getAppVersion does.
std::string GeneralCaller::getAppVersion() { return JavaBridge::jniCommonStringCall("getAppVersion", C, "NULL"); }
void GeneralCaller::fetchAdvertisingId() { JavaBridge::jniCommonVoidCall("fetchAdvertisingId", C); }
void GeneralCaller::setLevel(int level) { JavaBridge::jniCommonVoidCall("setLevel", C, level); }

void GeneralCaller::cancelNotifications() { JavaBridge::jniCommonVoidCall("cancelNotifications", C); }
void GeneralCaller::notifications(int hour, int minute, int delaySeconds) {
    // The strings need names because the bridge keeps only their pointers until the call returns.
    // Numbers are not padded: 9, 5 and 60 go out as "9", "5" and "60".
    const std::string h = std::to_string(hour), m = std::to_string(minute), d = std::to_string(delaySeconds);
    JavaBridge::jniCommonVoidCall("notifications", C, h.c_str(), m.c_str(), d.c_str());
}
void GeneralCaller::scheduleRemindNotifications() {
    JavaBridge::jniCommonVoidCall("scheduleRemindNotifications", C);
}

void GeneralCaller::showNoInternetMessage() { JavaBridge::jniCommonVoidCall("showNoInternetMessage", C); }
void GeneralCaller::sendFeedbackEmail() { JavaBridge::jniCommonVoidCall("sendFeedbackEmail", C); }
void GeneralCaller::showRatingApp() { JavaBridge::jniCommonVoidCall("showRatingApp", C); }
bool GeneralCaller::canShowRating() { return JavaBridge::jniCommonBoolCall("canShowRating", C); }
void GeneralCaller::openRatingApp() { JavaBridge::jniCommonVoidCall("openRatingApp", C); }
void GeneralCaller::ratingLater() { JavaBridge::jniCommonVoidCall("ratingLater", C); }
void GeneralCaller::ratingSubmitted() { JavaBridge::jniCommonVoidCall("ratingSubmitted", C); }

void GeneralCaller::uniqueUsersRatingPopUpEvent(int variant) {
    JavaBridge::jniCommonVoidCall("uniqueUsersRatingPopUpEvent", C, variant);
}
void GeneralCaller::uniqueUsersAcceptedPopUpEvent() {
    JavaBridge::jniCommonVoidCall("uniqueUsersAcceptedPopUpEvent", C);
}
void GeneralCaller::numberOfStarsEvent(int a, int b) { JavaBridge::jniCommonVoidCall("numberOfStarsEvent", C, a, b); }
void GeneralCaller::flurryEvent(const std::string& name) {
    JavaBridge::jniCommonVoidCall("flurryEvent", C, name.c_str());
}
void GeneralCaller::levelDesignEvent(const std::string& name, int level) {
    // Text first, then int, gives "(Ljava/lang/String;I)V"; swapping them would ask for another
    // signature.
    JavaBridge::jniCommonVoidCall("levelDesignEvent", C, name.c_str(), level);
}
void GeneralCaller::levelEvent(const std::string& category, const std::string& action, int level) {
    JavaBridge::jniCommonVoidCall("levelEvent", C, category.c_str(), action.c_str(), level);
}
void GeneralCaller::levelScore(int level, int score) {
    // The longest result, two ints of 11 characters each plus "L" and "_", takes 24 characters and
    // the terminator, so 32 bytes hold any pair. Level 12 with score 3400 becomes "L12_3400".
    char text[32];
    std::snprintf(text, sizeof text, "L%i_%i", level, score);
    JavaBridge::jniCommonVoidCall("levelScore", C, text);
}
