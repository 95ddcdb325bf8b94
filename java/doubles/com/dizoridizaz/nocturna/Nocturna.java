package com.dizoridizaz.nocturna;

/** Test double of the activity's static helpers: records, answers fixed values. */
public final class Nocturna {
    private Nocturna() {}

    public static String getDeviceModel() { CallRecorder.record("getDeviceModel"); return "Test Phone"; }
    public static String getSystemVersion() { CallRecorder.record("getSystemVersion"); return "4.4.2"; }
    public static String getDeviceLanguage() { CallRecorder.record("getDeviceLanguage"); return "es"; }
    public static String getDeviceCountry() { CallRecorder.record("getDeviceCountry"); return "AR"; }
    public static String getInstallReferrer() { CallRecorder.record("getInstallReferrer"); return "utm_source=test"; }
    public static float getTimeZone() { CallRecorder.record("getTimeZone"); return -3.5f; }
    public static String getAppVersion(String unused) {
        CallRecorder.record("getAppVersion", unused);
        return "1.6.1-jvm";
    }
    public static void fetchAdvertisingId() { CallRecorder.record("fetchAdvertisingId"); }
    public static void logCrashLytics(String line) { CallRecorder.logLine(line); }
    public static void setLevel(int level) { CallRecorder.record("setLevel", level); }
    public static void cancelNotifications() { CallRecorder.record("cancelNotifications"); }
    public static void notifications(String hour, String minute, String delay) {
        CallRecorder.record("notifications", hour, minute, delay);
    }
    public static void scheduleRemindNotifications() { CallRecorder.record("scheduleRemindNotifications"); }
    public static void showNoInternetMessage() { CallRecorder.record("showNoInternetMessage"); }
    public static void sendFeedbackEmail() { CallRecorder.record("sendFeedbackEmail"); }
    public static void showRatingApp() { CallRecorder.record("showRatingApp"); }
    public static boolean canShowRating() { CallRecorder.record("canShowRating"); return true; }
    public static void openRatingApp() { CallRecorder.record("openRatingApp"); }
    public static void ratingLater() { CallRecorder.record("ratingLater"); }
    public static void ratingSubmitted() { CallRecorder.record("ratingSubmitted"); }
    public static void uniqueUsersRatingPopUpEvent(int variant) { CallRecorder.record("uniqueUsersRatingPopUpEvent", variant); }
    public static void uniqueUsersAcceptedPopUpEvent() { CallRecorder.record("uniqueUsersAcceptedPopUpEvent"); }
    public static void numberOfStarsEvent(int a, int b) { CallRecorder.record("numberOfStarsEvent", a, b); }
    public static void flurryEvent(String name) { CallRecorder.record("flurryEvent", name); }
    public static void levelDesignEvent(String name, int level) { CallRecorder.record("levelDesignEvent", name, level); }
    public static void levelEvent(String category, String action, int level) {
        CallRecorder.record("levelEvent", category, action, level);
    }
    public static void levelScore(String text) { CallRecorder.record("levelScore", text); }

    /** Not an operation of the game: lets the test see a throwing method. */
    public static int explode() {
        throw new IllegalStateException("boom");
    }
}
