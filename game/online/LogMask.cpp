/*
 * Hides credentials in a text. apply() works on a copy: it first replaces the values registered
 * through addSecret(), wherever they occur, then whatever follows known markers and JSON keys,
 * which also covers tokens that were never registered. The registered values sit in one
 * mutex-guarded list shared by all callers.
 */
#include "game/online/LogMask.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kMaxSecrets = 256;

struct Secrets {
    std::mutex mutex;
    std::deque<std::string> values;
};

Secrets& secrets() {
    static Secrets s;
    return s;
}

// Replaces what follows each `marker` up to one of `stops` (or the end).
void maskAfter(std::string& text, const std::string& marker, const char* stops) {
    size_t at = 0;
    while ((at = text.find(marker, at)) != std::string::npos) {
        size_t start = at + marker.size();
        size_t end = text.find_first_of(stops, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) text.replace(start, end - start, LogMask::kHidden);
        // Steps past the start of the value, so the same marker is not found again.
        at = start + 1;
    }
}

// "key" : "value" in a JSON text: the value's characters are replaced.
void maskJsonMember(std::string& text, const std::string& key) {
    const std::string quoted = "\"" + key + "\"";
    size_t at = 0;
    while ((at = text.find(quoted, at)) != std::string::npos) {
        size_t i = at + quoted.size();
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
        if (i >= text.size() || text[i] != ':') {
            at = i;
            continue;
        }
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
        if (i >= text.size() || text[i] != '"') {
            at = i;
            continue;
        }
        // A backslash skips two characters, so in a\"b the escaped quote does not end the value. A
        // text cut right after a backslash overshoots by one, hence the min below.
        size_t start = i + 1, end = start;
        while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        end = std::min(end, text.size());
        if (end > start) text.replace(start, end - start, LogMask::kHidden);
        at = start + 1;
    }
}

} // namespace

void LogMask::addSecret(const std::string& value) {
    if (value.size() < 4) return;
    Secrets& s = secrets();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Adding a known value again does not renew its age; the 257th distinct value pushes out the
    // oldest.
    if (std::find(s.values.begin(), s.values.end(), value) != s.values.end()) return;
    s.values.push_back(value);
    if (s.values.size() > kMaxSecrets) s.values.pop_front();
}

std::string LogMask::apply(const std::string& input) {
    std::string text = input;
    {
        Secrets& s = secrets();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Longest first, so a secret that contains another is masked whole.
        std::vector<const std::string*> order;
        for (const auto& v : s.values) order.push_back(&v);
        // With abcd and abcdef registered, taking the shorter one first would leave ef readable.
        std::sort(order.begin(), order.end(), [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
        for (const std::string* v : order) {
            size_t at = 0;
            while ((at = text.find(*v, at)) != std::string::npos) {
                text.replace(at, v->size(), kHidden);
                // Skips the replacement, so a secret contained in kHidden cannot match it
                // endlessly.
                at += std::char_traits<char>::length(kHidden);
            }
        }
    }
    maskAfter(text, "access_token=", "&# \r\n\"'");
    // The rest of the line goes, scheme included; the search is case-sensitive, hence two
    // spellings.
    maskAfter(text, "Authorization:", "\r\n");
    maskAfter(text, "authorization:", "\r\n");
    maskJsonMember(text, "access_token");
    maskJsonMember(text, "accessToken");
    return text;
}

void LogMask::clear() {
    Secrets& s = secrets();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.values.clear();
}
