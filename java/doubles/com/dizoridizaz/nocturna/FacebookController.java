package com.dizoridizaz.nocturna;

/** Test double of the social-network controller: records, answers fixed values. */
public final class FacebookController {
    private FacebookController() {}

    public static void justLogin() { CallRecorder.record("justLogin"); }
    public static void facebookLogout() { CallRecorder.record("facebookLogout"); }
    public static boolean getIsLoggedIn() { CallRecorder.record("getIsLoggedIn"); return true; }
    public static long getPlayerID() { CallRecorder.record("getPlayerID"); return 100001234567890L; }
    public static int getPlayerLevel() { CallRecorder.record("getPlayerLevel"); return 37; }
    public static void saveNewLevelOnFB(int level) { CallRecorder.record("saveNewLevelOnFB", level); }
    public static String getAccessToken() { CallRecorder.record("getAccessToken"); return "token-\uD83C\uDF83"; }
    public static String getUserInformation(String field) {
        CallRecorder.record("getUserInformation", field);
        return "info:" + field;
    }
    public static int getUserTimeZone() { CallRecorder.record("getUserTimeZone"); return -5; }
    public static boolean hasConnectivity() { CallRecorder.record("hasConnectivity"); return true; }
    public static void tryPostLevelCompleted(int level, int score) {
        CallRecorder.record("tryPostLevelCompleted", level, score);
    }
    public static void tryPostWinBooster(String name, String url) { CallRecorder.record("tryPostWinBooster", name, url); }
    public static void addIdToSendItemsArray(String id) { CallRecorder.record("addIdToSendItemsArray", id); }
    public static void openUIFacebookToGiveItems(int tag) { CallRecorder.record("openUIFacebookToGiveItems", tag); }
    public static void addIDToAskLivesRequest(String id) { CallRecorder.record("addIDToAskLivesRequest", id); }
    public static void sendAskLivesRequest() { CallRecorder.record("sendAskLivesRequest"); }
    public static void addToTaggedList(String id) { CallRecorder.record("addToTaggedList", id); }
    public static void sendBrag() { CallRecorder.record("sendBrag"); }
    public static void showMailPermissionError() { CallRecorder.record("showMailPermissionError"); }
    public static void showLoading() { CallRecorder.record("showLoading"); }
    public static void removeLoading() { CallRecorder.record("removeLoading"); }
    public static void tryRequestLives() { CallRecorder.record("tryRequestLives"); }
    public static void openUIFacebookToRequestLivesFriendPicker() {
        CallRecorder.record("openUIFacebookToRequestLivesFriendPicker");
    }
    public static void tryPostScore() { CallRecorder.record("tryPostScore"); }
    public static void showInviteRewardToast(int amount) { CallRecorder.record("showInviteRewardToast", amount); }
    public static void eraseScoreFromFB() { CallRecorder.record("eraseScoreFromFB"); }
}
