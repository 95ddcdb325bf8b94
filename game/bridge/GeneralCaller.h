#pragma once
// The operations of the application's activity class
// "com/dizoridizaz/nocturna/Nocturna": device facts, the application
// version, notifications, rating, feedback and analytics events.
// (The crash reporter's log is CorvelLog's.)

#include <string>

class GeneralCaller {
public:
    static std::string getDeviceModel();
    static std::string getSystemVersion();
    static std::string getDeviceLanguage();
    static std::string getDeviceCountry();
    static std::string getInstallReferrer();
    static float getTimeZone();
    static std::string getAppVersion();
    static void fetchAdvertisingId();
    static void setLevel(int level);

    static void cancelNotifications();
    // Hour, minute and delay in seconds, handed on as decimal texts.
    static void notifications(int hour, int minute, int delaySeconds);
    static void scheduleRemindNotifications();

    static void showNoInternetMessage();
    static void sendFeedbackEmail();
    static void showRatingApp();
    static bool canShowRating();
    static void openRatingApp();
    static void ratingLater();
    static void ratingSubmitted();

    static void uniqueUsersRatingPopUpEvent(int variant);
    static void uniqueUsersAcceptedPopUpEvent();
    static void numberOfStarsEvent(int a, int b);
    static void flurryEvent(const std::string& name);
    static void levelDesignEvent(const std::string& name, int level);
    static void levelEvent(const std::string& category, const std::string& action, int level);
    // Sends "L<level>_<score>".
    static void levelScore(int level, int score);
};
