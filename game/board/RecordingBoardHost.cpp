/*
 * Keeps what the board reports as a list of events in the order they happen, each stamped with the
 * scheduler's time less a stored origin. The query methods work out their answers from that list
 * on each call, so clearing it also resets the sounds, messages and points they give.
 */
#include "game/board/RecordingBoardHost.h"

#include "engine/core/Director.h"

engine::Size RecordingBoardHost::screenSize() const { return engine::Director::getInstance().getVisibleSize(); }

double RecordingBoardHost::now() const { return engine::Director::getInstance().getScheduler().now() - origin; }

void RecordingBoardHost::startRecording() {
    events.clear();
    // Later events count from this moment: with the scheduler at 10 s here, a sound at 12.5 s is
    // stored as 2.5.
    origin = engine::Director::getInstance().getScheduler().now();
}

void RecordingBoardHost::playSound(const std::string& name) {
    events.push_back({Event::Sound, now(), name});
}

void RecordingBoardHost::showMessage(const std::string& text, int size) {
    Event e{Event::Message, now(), text};
    e.size = size;
    events.push_back(e);
}

void RecordingBoardHost::scoreShown(int points, int x, int y, bool big) {
    Event e{Event::Score, now(), ""};
    e.points = points;
    e.x = x;
    e.y = y;
    e.big = big;
    events.push_back(e);
}

std::vector<std::string> RecordingBoardHost::sounds() const {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.kind == Event::Sound) out.push_back(e.text);
    return out;
}

std::vector<std::string> RecordingBoardHost::messages() const {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.kind == Event::Message) out.push_back(e.text);
    return out;
}

int RecordingBoardHost::pointsAwarded() const {
    int sum = 0;
    for (const auto& e : events)
        if (e.kind == Event::Score) sum += e.points;
    return sum;
}
