#pragma once
// The engine's log. Every line goes to one sink; the game installs its own
// (the crash reporter's log) at start. The default sink writes to stderr.

#include <functional>
#include <string>

namespace engine {

using LogSink = std::function<void(const std::string& line)>;

void setLogSink(LogSink sink);     // nullptr restores the stderr sink
void logLine(const std::string& line);
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace engine
