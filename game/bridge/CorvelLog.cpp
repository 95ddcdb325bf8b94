#include "game/bridge/CorvelLog.h"

#include "engine/core/Log.h"
#include "game/bridge/JavaBridge.h"
#include "game/bridge/JavaOperations.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Set while this thread is handing a line on: a line logged from inside the
// bridge (a missing logCrashLytics, say) must not come back here forever.
thread_local bool writing = false;

// Cuts `length` to at most `limit` bytes, dropping a UTF-8 sequence that
// the cut would split.
size_t cutLength(const unsigned char* text, size_t length, size_t limit) {
    if (length <= limit) return length;
    size_t i = limit;
    int continuation = 0;
    while (i > 0 && continuation < 3 && (text[i - 1] & 0xC0) == 0x80) {
        --i;
        ++continuation;
    }
    if (i == 0) return limit;
    unsigned char lead = text[i - 1];
    size_t need = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    if (need > 1 && static_cast<size_t>(continuation) + 1 < need) return i - 1;
    return limit;
}

void handOn(const char* text, size_t length) {
    size_t n = cutLength(reinterpret_cast<const unsigned char*>(text), length,
                         CorvelLog::kBufferSize - 1);
    std::string line(text, n);
    if (writing) {
        std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    writing = true;
    JavaBridge::jniCommonVoidCall("logCrashLytics", kActivityClass, line.c_str());
    writing = false;
}

void formatAndHandOn(const char* format, va_list args) {
    if (!format) return;
    thread_local char buffer[CorvelLog::kBufferSize];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) return;
    // handOn sees the full length, so it knows when the text was cut.
    handOn(buffer, static_cast<size_t>(n));
}

} // namespace

void CorvelLog::uLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatAndHandOn(format, args);
    va_end(args);
}

void CorvelLog::uLog_tag(const char* tag, const char* format, ...) {
    (void)tag;
    va_list args;
    va_start(args, format);
    formatAndHandOn(format, args);
    va_end(args);
}

void CorvelLog::write(const std::string& line) { handOn(line.data(), line.size()); }

void CorvelLog::install() {
    engine::setLogSink([](const std::string& line) { CorvelLog::write(line); });
}

void CorvelLog::uninstall() { engine::setLogSink(nullptr); }
