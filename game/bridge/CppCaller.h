#pragma once
// What the Java side's native calls (class com.dizoridizaz.nocturna.CppCaller)
// do, one operation per native method. The JNI layer only converts the Java
// values: a null Java string or array arrives as std::nullopt.
//
// Calls that touch scenes only schedule work on the main thread
// (MainThreadQueue), for the next frame or after the delay given; calls that
// read or write saved values, or hand data on, run where they are called.
// Bad input (a null id, an id that does not parse, arrays shorter than the
// count given) is skipped and logged, never trusted.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CppCaller {
public:
    using Text = std::optional<std::string>;
    using TextArray = std::optional<std::vector<Text>>;
    using IntArray = std::optional<std::vector<int>>;

    static constexpr int kMaxLevels = 120;
    static constexpr int kSecretLevelAdd = 10000;
    // Delays of the scheduled screen work, in seconds.
    static constexpr double kWorldMapDelay = 0.1;
    static constexpr double kBackToWorldMapDelay = 3.0;

    // A social-network id: decimal digits that fit a signed 64-bit number.
    static bool parseId(const std::string& text, int64_t& id);

    static void loginCallBack();
    static void logoutCallBack();
    static void userLoggedIn(const Text& id);
    static void syncronizePlayerLevel(const Text& id, int levelFromSocial);
    static void setPlayer(const Text& id, const Text& firstName, const Text& lastName);
    static void addFriend(const Text& id, const Text& firstName, const Text& lastName);
    static void addFriendLevel(const Text& id, int level);
    static void friendsInfoDownloadFinished();
    static int getFriendsQuantity();
    static bool isActiveFriend(const Text& id);
    static void showFriendsPhotoOnWorldMap();
    static void playerPhotoDownloadFinished();
    static void downloadPhotoFinished(const Text& id);

    static void insertNewRequests(int64_t playerId, int lastIndex, const TextArray& friendIds,
                                  const IntArray& itemIds, const TextArray& actions, const TextArray& dates);
    static void loadFBRequests(int64_t playerId);
    static void eraseConsumedRequests();
    static void reorderFBRequests();
    static void removeFacebookRequestsLoading();
    static void showFacebookRequestsLoading();
    static void showAskFriendsPopUp();
    static void reactiveAskForLivesButtons();
    static void reactiveFacebookButtons();

    static void sendRequestToFriends(const Text& action, int idItem, const TextArray& friendIds);
    static void statisticSendInvitedFriends(const TextArray& friendIds);
    static void saveFacebookInfo();
    static void sendReferrer(const Text& referrer);

    static bool isWebServiceOn();
    static bool getIsCustomFriendPickerOn();
    static std::string getDevicePersistentId();
    static void setDevicePersistentId(const Text& id);
    static bool hasDeviceCorvelId();
    static void setDeviceCorvelId(const Text& id);
    static void setAdvertisingTrackingEnabled(bool enabled);
    static std::string getLastFacebookID();

    static int getLevel();
    static int getLastUnlockedLevel();
    static int getScore();
    static int getHighscore();
    static int getMaxLevels() { return kMaxLevels; }
    static int getKSLAdd() { return kSecretLevelAdd; }
    static bool inWorldMap();
    static bool inLoading();

    static void reloadWorldMap();
    static void updateOwlLabel();
    static void backToWorldMap();
    static void setGameWinShareButtonPressed(bool pressed);
    static void setUnlockedBoosterShareButtonPressed(bool pressed);
    static void disableLeaderboardButtonByTag(int tag);
    static bool getEngineDebug() { return false; }
};
