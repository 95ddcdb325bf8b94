/*
 * Holds the fixed list of Java operations, each with class path, method name and signature, and
 * looks entries up by class and method. The table is constant and shared by both functions, so
 * they need no lock or setup call and can be used from any thread once it exists. Callers receive
 * views into it, not copies.
 */
#include "game/bridge/JavaOperations.h"

#include <cstring>

namespace {

// Adjacent literals are joined at compile time, so "(" STR "I)V" becomes "(Ljava/lang/String;I)V".
// The macro is removed after the table to keep so short a name out of later code.
#define STR "Ljava/lang/String;"
// A signature here must equal the one JavaBridge::signatureOf builds from the caller's C++ types:
// numberOfStarsEvent sends two ints and no result, hence "(II)V". When a caller's arguments
// change, its row must change with it. Keep one row for each pair of class and method, since the
// lookup ignores the signature and would never reach a second overload.
const JavaOperation kOperations[] = {
    // The social-network controller.
    {kFacebookControllerClass, "justLogin", "()V"},
    {kFacebookControllerClass, "facebookLogout", "()V"},
    {kFacebookControllerClass, "getIsLoggedIn", "()Z"},
    {kFacebookControllerClass, "getPlayerID", "()J"},
    {kFacebookControllerClass, "getPlayerLevel", "()I"},
    {kFacebookControllerClass, "saveNewLevelOnFB", "(I)V"},
    {kFacebookControllerClass, "getAccessToken", "()" STR},
    {kFacebookControllerClass, "getUserInformation", "(" STR ")" STR},
    {kFacebookControllerClass, "getUserTimeZone", "()I"},
    {kFacebookControllerClass, "hasConnectivity", "()Z"},
    {kFacebookControllerClass, "tryPostLevelCompleted", "(II)V"},
    {kFacebookControllerClass, "tryPostWinBooster", "(" STR STR ")V"},
    {kFacebookControllerClass, "addIdToSendItemsArray", "(" STR ")V"},
    {kFacebookControllerClass, "openUIFacebookToGiveItems", "(I)V"},
    {kFacebookControllerClass, "addIDToAskLivesRequest", "(" STR ")V"},
    {kFacebookControllerClass, "sendAskLivesRequest", "()V"},
    {kFacebookControllerClass, "addToTaggedList", "(" STR ")V"},
    {kFacebookControllerClass, "sendBrag", "()V"},
    {kFacebookControllerClass, "showMailPermissionError", "()V"},
    {kFacebookControllerClass, "showLoading", "()V"},
    {kFacebookControllerClass, "removeLoading", "()V"},
    {kFacebookControllerClass, "tryRequestLives", "()V"},
    {kFacebookControllerClass, "openUIFacebookToRequestLivesFriendPicker", "()V"},
    {kFacebookControllerClass, "tryPostScore", "()V"},
    {kFacebookControllerClass, "showInviteRewardToast", "(I)V"},
    {kFacebookControllerClass, "eraseScoreFromFB", "()V"},
    // The activity.
    {kActivityClass, "getDeviceModel", "()" STR},
    {kActivityClass, "getSystemVersion", "()" STR},
    {kActivityClass, "getDeviceLanguage", "()" STR},
    {kActivityClass, "getDeviceCountry", "()" STR},
    {kActivityClass, "getInstallReferrer", "()" STR},
    {kActivityClass, "getTimeZone", "()F"},
    {kActivityClass, "getAppVersion", "(" STR ")" STR},
    {kActivityClass, "fetchAdvertisingId", "()V"},
    {kActivityClass, "logCrashLytics", "(" STR ")V"},
    {kActivityClass, "setLevel", "(I)V"},
    {kActivityClass, "cancelNotifications", "()V"},
    {kActivityClass, "notifications", "(" STR STR STR ")V"},
    {kActivityClass, "scheduleRemindNotifications", "()V"},
    {kActivityClass, "showNoInternetMessage", "()V"},
    {kActivityClass, "sendFeedbackEmail", "()V"},
    {kActivityClass, "showRatingApp", "()V"},
    {kActivityClass, "canShowRating", "()Z"},
    {kActivityClass, "openRatingApp", "()V"},
    {kActivityClass, "ratingLater", "()V"},
    {kActivityClass, "ratingSubmitted", "()V"},
    {kActivityClass, "uniqueUsersRatingPopUpEvent", "(I)V"},
    {kActivityClass, "uniqueUsersAcceptedPopUpEvent", "()V"},
    {kActivityClass, "numberOfStarsEvent", "(II)V"},
    {kActivityClass, "flurryEvent", "(" STR ")V"},
    {kActivityClass, "levelDesignEvent", "(" STR "I)V"},
    {kActivityClass, "levelEvent", "(" STR STR "I)V"},
    {kActivityClass, "levelScore", "(" STR ")V"},
};
#undef STR

} // namespace

// The span refers to the static array and its literals, so it stays valid after the call and
// nothing has to be freed.
std::span<const JavaOperation> javaOperations() { return kOperations; }

const JavaOperation* findJavaOperation(const char* classPath, const char* method) {
    // strcmp must not be given a null pointer, so a missing name counts as not found.
    if (!classPath || !method) return nullptr;
    // A plain scan that compares contents rather than addresses, so names built at run time match
    // too. Both must be equal, because a method name means something only within its class.
    for (const JavaOperation& op : kOperations)
        if (std::strcmp(op.classPath, classPath) == 0 && std::strcmp(op.method, method) == 0)
            return &op;
    return nullptr;
}
