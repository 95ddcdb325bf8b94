// nocturna-sim: runs the real game code headless on the fast-forward clock.
// See `nocturna-sim --help`.

#include "Sim.h"

#include "engine/platform/Version.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Turns the command line into one exit status: the first argument is matched against the table
// from sim::commands(), and the matching entry runs with the remaining arguments. The same table
// supplies the help text, so a command added there is both listed and callable. Help and version
// requests are answered before the lookup.
void printHelp() {
    std::printf("Usage: nocturna-sim COMMAND [options]\n\n"
                "Runs the game's own board code without a window, on the fast-forward clock.\n\n"
                "Commands:\n");
    for (const auto& c : sim::commands()) std::printf("%s", c.usage);
    std::printf("\nOptions of every command:\n"
                "  --levels FILE      the level table to read (default: levels.txt of the resources)\n"
                "  --resources DIR    the generated resources (default: $NOCTURNA_RESOURCES,\n"
                "                     else the installed ones beside the program, else the build's)\n"
                "  --verbose          the game's log on stderr\n"
                "  --help             this help\n"
                "  --version          the version (and revision), then exit\n\n"
                "Bad arguments and bad snapshots print one line on stderr and exit with 2.\n");
}

} // namespace

int main(int argc, char** argv) {
    // A bare call prints the help yet returns the bad-input status, so a script that lost its
    // command does not see success.
    if (argc < 2) {
        printHelp();
        return sim::kBadInput;
    }
    std::string name = argv[1];
    std::vector<std::string> rest(argv + 2, argv + argc);
    if (name == "--version") {
        std::printf("%s\n", engine::versionLine("nocturna-sim").c_str());
        return sim::kOk;
    }
    if (name == "--help" || name == "-h" || name == "help") {
        printHelp();
        return sim::kOk;
    }
    // Runs before the name is checked, so "nosuch --help" prints the general help and succeeds.
    for (const auto& a : rest) {
        if (a == "--help" || a == "-h") {
            printHelp();
            return sim::kOk;
        }
    }
    for (const auto& c : sim::commands()) {
        if (name == c.name) {
            // Moving out of rest inside the loop is harmless because the next line returns.
            sim::Args args(std::move(rest));
            return c.run(args);
        }
    }
    return sim::badInput("unknown command \"" + name + "\" (try --help)");
}
