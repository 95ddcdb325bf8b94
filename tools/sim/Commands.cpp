/*
 * Ties each command word of nocturna-sim to its help text and the function that runs it. The rows
 * for board, move, picture and shots carry their help here, while play, autoplay, campaign and
 * estimate take theirs from constants declared in the included headers. Nothing is run from here:
 * a caller gets the table and picks a row.
 */
#include "Sim.h"
#include "BotCommands.h"

namespace sim {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference and pointers into it.
const std::vector<Command>& commands() {
    // A row is the word, the help and the handler, in that order. The help strings end in a
    // newline and carry their own indent, so they can be printed one after another as they are.
    static const std::vector<Command> table = {
        {"board",
         "  nocturna-sim board --level N [--seed S] [--pre book,firecrystal,bat]\n"
         "      Prints the board that construction builds for level N, as a snapshot.\n"
         "      --pre places the chosen pre-level boosters as the level start would.\n",
         runBoard},
        {"move",
         "  nocturna-sim move --snapshot FILE --swap X,Y,DIR [--swap ...] [--stop before-refill|end-of-move]\n"
         "      Plays the swaps in turn (DIR: right, left, down, up) and prints the result\n"
         "      of the last one: result, score, moves, counters, end flags, the board and\n"
         "      the sounds, messages and score awards since that swap. --stop before-refill\n"
         "      stops when its first refill would begin; end-of-move (the default) runs\n"
         "      until the board unlocks or the level ends.\n"
         "      Boosters are steps too, played in the order given with the swaps:\n"
         "      --broom X,Y, --wizard, --wand X,Y;X,Y;... (eight neighbouring cells),\n"
         "      --bat X,Y (releases the bat piece there). The enemies' turn and the\n"
         "      bombs' countdown run as part of each move; the events also list the\n"
         "      enemies' steps and eats, a bomb's explosion and each effect's end.\n",
         runMove},
        {"picture",
         "  nocturna-sim picture (--level N [--seed S] | --snapshot FILE) --out FILE.png\n"
         "      Draws the board offscreen with the SDL backend on the level's background\n"
         "      and saves the frame as a PNG.\n",
         runPicture},
        {"shots",
         "  nocturna-sim shots --snapshot FILE STEPS... --at T[,T...] --out PREFIX\n"
         "      Plays the steps as move does and draws the last one frame by frame\n"
         "      (SDL, offscreen), saving PREFIX-TTT.TT.png T seconds after it began.\n",
         runShots},
        {"play", kPlayUsage, runPlay},
        {"autoplay", kAutoplayUsage, runAutoplay},
        {"campaign", kCampaignUsage, runCampaign},
        {"estimate", kEstimateUsage, runEstimate},
    };
    return table;
}

} // namespace sim
