// nocturna-sim's boosters and effect events: the booster steps of `move`
// (--broom, --wizard, --wand, --bat, played in the order given together
// with --swap), the pre-level boosters of `board` (--pre), and the JSON of
// the events that special effects, enemies and bombs record.

#include "Sim.h"

#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/board/Board.h"
#include "game/board/BoosterAction.h"
#include "game/board/OrbCodes.h"
#include "game/flow/GameManager.h"
#include "game/progress/SaveGame.h"

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>

namespace sim {

namespace {

// Keeps empty parts, so that callers can refuse them. Empty text gives no parts at all.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, sep)) parts.push_back(part);
    // getline reports nothing after a final separator, so the empty last part is added by hand:
    // "1,2," gives three parts, and parseCell refuses it.
    if (!text.empty() && text.back() == sep) parts.push_back("");
    return parts;
}

// Reads "3,4" as x 3, y 4, each from 0 to 8. On failure x and y keep their old values, since they
// are set after both numbers have passed.
bool parseCell(const std::string& text, int& x, int& y) {
    auto parts = split(text, ',');
    long long cx = 0, cy = 0;
    if (parts.size() != 2 || !parseInt(parts[0], 0, 8, cx) || !parseInt(parts[1], 0, 8, cy)) return false;
    x = static_cast<int>(cx);
    y = static_cast<int>(cy);
    return true;
}

const char* enemyName(int type) {
    switch (type) {
    case OrbType::Frog: return "frog";
    case OrbType::Spider: return "spider";
    case OrbType::Penguin: return "penguin";
    default: return "enemy";
    }
}

std::string cellJson(int x, int y) { return "[" + std::to_string(x) + ", " + std::to_string(y) + "]"; }

} // namespace

// Takes the listed options out of args_ in the order they were typed, across different names, and
// leaves the rest in place. From "--swap 1,2,right --seed 5 --wizard" the steps are the swap and
// then the wizard, and "--seed 5" stays behind. A flag is stored with an empty value.
bool Args::takeSequence(const std::vector<std::string>& withValue, const std::vector<std::string>& flags,
                        std::vector<std::pair<std::string, std::string>>& out, std::string& error) {
    auto in = [](const std::vector<std::string>& list, const std::string& s) {
        for (const auto& l : list)
            if (l == s) return true;
        return false;
    };
    // i moves on only past an argument that stays. After an erase the next argument has slid into
    // position i, and stepping on would skip it.
    for (size_t i = 0; i < args_.size();) {
        if (in(flags, args_[i])) {
            out.emplace_back(args_[i], "");
            args_.erase(args_.begin() + static_cast<long>(i));
        } else if (in(withValue, args_[i])) {
            if (i + 1 >= args_.size()) {
                error = args_[i] + " needs a value";
                return false;
            }
            out.emplace_back(args_[i], args_[i + 1]);
            args_.erase(args_.begin() + static_cast<long>(i), args_.begin() + static_cast<long>(i) + 2);
        } else {
            ++i;
        }
    }
    return true;
}

// Collects the raw options first and then checks each one in turn, so the steps come out in
// playing order. The first bad value ends the work with its message in error; steps may by then
// hold the ones before it.
bool takeSteps(Args& args, std::vector<Step>& steps, std::string& error) {
    std::vector<std::pair<std::string, std::string>> raw;
    if (!args.takeSequence({"--swap", "--broom", "--wand", "--bat"}, {"--wizard"}, raw, error)) return false;
    for (const auto& [name, value] : raw) {
        Step s;
        s.text = value;
        if (name == "--swap") {
            s.kind = Step::Swap;
            std::string reason;
            if (!PlayerAction::parseSwap(value, s, reason)) {
                error = "bad --swap \"" + value + "\": " + reason;
                return false;
            }
        } else if (name == "--wizard") {
            s.kind = Step::Wizard;
        } else if (name == "--broom" || name == "--bat") {
            s.kind = name == "--broom" ? Step::Broom : Step::Bat;
            if (!parseCell(value, s.x, s.y)) {
                error = "bad " + name + " \"" + value + "\": expected X,Y with X and Y in 0-8";
                return false;
            }
        } else {
            // This last branch is the wand, the one name left of those asked for above. A new step
            // option needs its own branch before it, or it would be read as a wand.
            s.kind = Step::Wand;
            const auto cells = split(value, ';');
            std::set<std::pair<int, int>> seen;
            for (const auto& c : cells) {
                int x = 0, y = 0;
                if (!parseCell(c, x, y)) {
                    error = "bad --wand \"" + value + "\": expected eight cells X,Y;X,Y;... with X and Y in 0-8";
                    return false;
                }
                if (!s.cells.empty()) {
                    const int px = static_cast<int>(s.cells.back().x), py = static_cast<int>(s.cells.back().y);
                    // Diagonals count as neighbours: 3,3 to 4,4 passes, 3,3 to 5,3 does not.
                    // Staying on the same cell also passes here and is caught by the check for
                    // repeats below.
                    if (std::abs(px - x) > 1 || std::abs(py - y) > 1) {
                        error = "bad --wand \"" + value + "\": " + c + " is not next to the cell before it";
                        return false;
                    }
                }
                if (!seen.insert({x, y}).second) {
                    error = "bad --wand \"" + value + "\": " + c + " is selected twice";
                    return false;
                }
                s.cells.push_back({static_cast<float>(x), static_cast<float>(y)});
            }
            // Counted after the loop, so a long list with a bad cell is reported for that cell
            // first. An empty value gives no cells and ends up here.
            if (s.cells.size() != 8) {
                error = "bad --wand \"" + value + "\": the wand takes exactly eight cells";
                return false;
            }
        }
        steps.push_back(std::move(s));
    }
    return true;
}

// Without --pre nothing changes, the place of the saved game included. A bad name returns before
// the folder is set up, though the names before it in the list are already selected.
bool takePreLevelBoosters(Args& args, std::string& error) {
    std::string text;
    bool found = false;
    if (!args.take("--pre", text, found, error)) return false;
    if (!found) return true;
    GameManager* gm = GameManager::GetInstance();
    for (const auto& name : split(text, ',')) {
        if (name == "book") gm->magicBookSelected = true;
        else if (name == "firecrystal") gm->fireCrystalSelected = true;
        else if (name == "bat") gm->batSelected = true;
        else {
            error = "bad --pre \"" + text + "\": expected a list of book, firecrystal, bat";
            return false;
        }
    }
    // Spending the boosters writes the saved game: the tool's goes to a
    // folder of its own (removed when the tool ends), never the player's.
    struct Folder {
        std::filesystem::path path;
        // remove_all gets an error code because a destructor must not throw. An empty path means
        // the folder was not set up.
        ~Folder() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    // Static, so its destructor runs at normal program exit and not when this function returns;
    // the saved game is needed until then.
    static Folder folder;
    std::error_code ec;
    // The process id keeps two runs at the same time out of each other's folder.
    folder.path = std::filesystem::temp_directory_path(ec) / ("nocturna-sim-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder.path, ec);
    // The order matters: the new folder has to be set before the settings store is reopened, and
    // the store reopened before the saved game is read again, or it would be read from the old
    // place.
    engine::DataDir::setOverride(folder.path.string());
    engine::SettingsStore::reopenShared();
    SaveGame::GetInstance()->reload();
    return true;
}

// Gives the part of an event's JSON object that follows its time, starting with a comma, for
// eventsJson to append. A frog stepping from 2,3 to 2,4 gives "enemy": "frog", "from": [2, 3],
// "to": [2, 4]. A kind not listed adds nothing.
std::string effectEventJson(const RecordingBoardHost::Event& e) {
    using E = RecordingBoardHost::Event;
    switch (e.kind) {
    case E::EnemyStep:
        return ", \"enemy\": " + jsonString(enemyName(e.enemy)) + ", \"from\": " + cellJson(e.x, e.y) +
               ", \"to\": " + cellJson(e.toX, e.toY);
    case E::EnemyAte:
        return ", \"enemy\": " + jsonString(enemyName(e.enemy)) + ", \"from\": " + cellJson(e.x, e.y) +
               ", \"ate\": " + cellJson(e.toX, e.toY);
    case E::BombExplosion: return ", \"bombExplosion\": " + cellJson(e.x, e.y);
    case E::EffectEnd: return ", \"effectEnd\": " + jsonString(e.text);
    case E::Destroyed:
        // Events of this kind carry the piece's type in the enemy field and its colour in size.
        // Created and Hit use enemy in the same way.
        return ", \"destroyed\": " + cellJson(e.x, e.y) + ", \"type\": " + std::to_string(e.enemy) +
               ", \"color\": " + std::to_string(e.size);
    case E::Created: return ", \"created\": " + cellJson(e.x, e.y) + ", \"type\": " + std::to_string(e.enemy);
    case E::Hit: return ", \"hit\": " + cellJson(e.x, e.y) + ", \"type\": " + std::to_string(e.enemy);
    default: return "";
    }
}

// indent is that of the line the list belongs to: events are set two spaces deeper and the closing
// bracket level with it. The opening bracket has no indent, so it can follow a key on the same
// line.
std::string eventsJson(const std::vector<BoardEvent>& events, const std::string& indent) {
    if (events.empty()) return "[]";
    std::string s = "[\n";
    for (size_t i = 0; i < events.size(); ++i) {
        const BoardEvent& e = events[i];
        s += indent + "  {\"t\": " + seconds(e.t);
        // Sounds, messages and scores are written here, and other kinds go to effectEventJson. A
        // kind added later takes that path too and shows its time alone until it gets a case
        // there.
        if (e.kind == BoardEvent::Sound) s += ", \"sound\": " + jsonString(e.text);
        else if (e.kind == BoardEvent::Message)
            s += ", \"message\": " + jsonString(e.text) + ", \"size\": " + std::to_string(e.size);
        else if (e.kind != BoardEvent::Score)
            s += effectEventJson(e);
        else
            s += ", \"points\": " + std::to_string(e.points) + ", \"x\": " + std::to_string(e.x) +
                 ", \"y\": " + std::to_string(e.y);
        // JSON allows no comma after the last element.
        s += i + 1 < events.size() ? "},\n" : "}\n";
    }
    return s + indent + "]";
}

} // namespace sim
