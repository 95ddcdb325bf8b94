#pragma once
// The operations of the social-network controller
// "com/dizoridizaz/nocturna/FacebookController" on the Java side. Their
// results come back later through the native entry points (CppCaller).

#include <cstdint>
#include <string>
#include <vector>

class FacebookCaller {
public:
    static void login();
    static void logout();
    static bool isLoggedIn();
    static int64_t getPlayerID();
    static int getPlayerLevel();
    static void saveNewLevelOnFB(int level);
    static std::string getAccessToken();
    // field: "name", "gender", "locale", "email" or "birthday".
    static std::string getUserInformation(const std::string& field);
    static int getUserTimeZone();
    static bool hasConnectivity();

    static void postOpenGraphCompletedLevel(int level, int score);
    // The booster code held by the level-play layer (1, 4, 7, ... 25); any
    // other code posts with two null texts, as the Java side expects.
    static void postOpenGraphWinBooster(int boosterCode);

    // Adds every id as a receiver, then opens the dialog (caller tag).
    static void openUIFacebookToGiveItems(const std::vector<std::string>& friendIds, int tag);
    static void sendAskLifesRequestToSelectedFriends(const std::vector<std::string>& friendIds);
    static void sendBrag(const std::vector<std::string>& taggedIds);

    static void showMailPermissionError();
    static void showLoading();
    static void removeLoading();
    static void tryRequestLives();
    static void openUIFacebookToRequestLivesFriendPicker();
    static void tryPostScore();
    static void showInviteRewardToast(int amount);
    static void eraseScoreFromFB();

    // The maker's picture server (a setting of the build); the booster
    // pictures are under "/Nocturna/Images/" there.
    static void setPictureHost(const std::string& host);
    static std::string pictureHost();
    // Display name and picture file of a booster code; false for any other.
    static bool winBoosterPicture(int boosterCode, std::string& name, std::string& file);
};
