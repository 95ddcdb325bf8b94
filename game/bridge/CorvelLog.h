#pragma once
// The program's only log. Each line is formatted with printf rules into a
// 16384-byte buffer (longer output is cut to 16383 bytes) and handed to the
// crash reporter's log on the Java side ("logCrashLytics" of the activity
// class); on the desktop the stand-in bridge keeps it in a file.
//
// install() makes CorvelLog the engine's log sink, so engine::log lines go
// the same way.

#include <cstddef>
#include <string>

class CorvelLog {
public:
    static constexpr size_t kBufferSize = 16384;

    static void uLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The tag is not written.
    static void uLog_tag(const char* tag, const char* format, ...)
        __attribute__((format(printf, 2, 3)));

    // Hands one finished line on (cut to kBufferSize - 1 bytes).
    static void write(const std::string& line);

    static void install();
    static void uninstall();
};
