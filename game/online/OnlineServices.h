#pragma once
// The online services' part in the application's life: what the start-up
// and the return to the foreground ask of them, and the handlers through
// which the Java side's native calls reach the web service.

class OnlineServices {
public:
    // Installs the bridge's web-service handler and remote switches
    // (answered from the remote configuration).
    static void install();
    // The device report, then the resend of failed calls: once after the
    // first scene has started, and at every return to the foreground.
    static void sendReports();
    // The configuration download again (on return to the foreground).
    static void refreshConfiguration();
};
