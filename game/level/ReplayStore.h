#pragma once
// The replays kept in the data folder's "replays" folder: one file per
// finished level, named "<sequence>-level-<N>-<outcome>[-best].replay".
// The newest kKept are kept, and every personal best (a won level whose
// score beat the level's best score) besides.

#include "game/board/Replay.h"

#include <string>
#include <vector>

namespace ReplayStore {

constexpr size_t kKept = 20;

// <data folder>/replays
std::string folder();
// Writes the replay as a new file and lets the oldest go past kKept; the
// file's path, or "" with `error` when it could not be written.
std::string save(const Replay& replay, bool personalBest, std::string& error);
// Reads one replay file; false with a message a player can read.
bool load(const std::string& path, Replay& out, std::string& error);
// The kept files, oldest first.
std::vector<std::string> list();

} // namespace ReplayStore
