package com.dizoridizaz.nocturna;

/**
 * The game's native entry points. The Java side calls these to hand over
 * what the social network, the web of friends and the device tell it; the
 * game answers the questions at once and schedules anything that touches a
 * screen on its own main loop.
 */
public final class CppCaller {
    static {
        System.loadLibrary("nocturna");
    }

    private CppCaller() {}

    // Social-network session, the player and friends.
    public static native void loginCallBack();
    public static native void logoutCallBack();
    public static native void userLoggedIn(String id);
    public static native void syncronizePlayerLevel(String id, int levelFromSocial);
    public static native void setPlayer(String id, String firstName, String lastName);
    public static native void addFriend(String id, String firstName, String lastName);
    public static native void addFriendLevel(String id, int level);
    public static native void friendsInfoDownloadFinished();
    public static native int getFriendsQuantity();
    public static native boolean isActiveFriend(String id);
    public static native void showFriendsPhotoOnWorldMap();
    public static native void playerPhotoDownloadFinished();
    public static native void downloadPhotoFinished(byte[] data, String id);

    // Friend requests.
    public static native void insertNewRequests(long playerId, int lastIndex, String[] friendIds, int[] itemIds,
                                                String[] actions, String[] dates);
    public static native void loadFBRequests(long playerId);
    public static native void eraseConsumedRequests();
    public static native void reorderFBRequests();
    public static native void removeFacebookRequestsLoading();
    public static native void showFacebookRequestsLoading();
    public static native void showAskFriendsPopUp();
    public static native void reactiveAskForLivesButtons();
    public static native void reactiveFacebookButtons();

    // The game's web service.
    public static native void sendRequestToFriends(String action, int idItem, String[] friendIds);
    public static native void statisticSendInvitedFriends(String[] friendIds);
    public static native void saveFacebookInfo();
    public static native void sendReferrer(String referrer);

    // Switches and saved values.
    public static native boolean isWebServiceOn();
    public static native boolean getIsCustomFriendPickerOn();
    public static native String getDevicePersistentId();
    public static native void setDevicePersistentId(String id);
    public static native boolean hasDeviceCorvelId();
    public static native void setDeviceCorvelId(String id);
    public static native void setAdvertisingTrackingEnabled(boolean enabled);
    public static native String getLastFacebookID();

    // What is being played.
    public static native int getLevel();
    public static native int getLastUnlockedLevel();
    public static native int getScore();
    public static native int getHighscore();
    public static native int getMaxLevels();
    public static native int getKSLAdd();
    public static native boolean inWorldMap();
    public static native boolean inLoading();

    // Screens.
    public static native void reloadWorldMap();
    public static native void updateOwlLabel();
    public static native void backToWorldMap();
    public static native void setGameWinShareButtonPressed(boolean pressed);
    public static native void setUnlockedBoosterShareButtonPressed(boolean pressed);
    public static native void disableLeaderboardButtonByTag(int tag);
    public static native boolean getEngineDebug();
}
