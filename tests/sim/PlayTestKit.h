#pragma once
// Running the built nocturna-sim for the tests of play, autoplay and
// campaign: a temporary folder per test for every file written, the
// program's exit code, output and errors, JSON reading and a small level
// table of our own.

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace playkit {

inline const std::string kSim = std::string(NOCTURNA_BINARY_DIR) + "/tools/sim/nocturna-sim";
inline const std::string kLevels = std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt";

struct SimResult {
    int code = -1;
    std::string out, err;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline Json::Value parseJson(const std::string& text) {
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    Json::Value v;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors << "\n" << text;
    return v;
}

// A fresh folder for one test, removed with it.
class Folder : public TempFolder {
public:
    Folder() : TempFolder("nocturna-play-test") {}

    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name)) << text;
        return file(name);
    }

    // Runs nocturna-sim with `args` (quoted by the caller); `input` goes to
    // its standard input.
    SimResult sim(const std::string& args, const std::string& input = "") const {
        const std::string in = write("stdin.txt", input);
        const std::string cmd = "'" + kSim + "' " + args + " <'" + in + "' >'" + file("stdout.txt") + "' 2>'" +
                                file("stderr.txt") + "'";
        const int status = std::system(cmd.c_str());
        SimResult r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(file("stdout.txt"));
        r.err = slurp(file("stderr.txt"));
        return r;
    }

    // A level table of our own: plain 9 x 9 boards of six colours.
    //   1: 2 moves, target 1 (any play wins)
    //   2: 1 move, an unreachable target
    //   3: 5 seconds, an unreachable target
    //   4: 30 moves, target 100, a hole in the top left corner
    std::string smallTable() const {
        std::ostringstream out;
        auto record = [&](int n, const char* limit, long target, const char* firstRow) {
            out << "level " << n << "\nlimit: " << limit << "\ntarget: " << target
                << "\nmission: 1\ncolours: 6\nenemy-life: 10 10 20\npotions: -9 -9 -9\npotion-spacing: 15\n"
                << "bombs: -1 0 0\norder-quantity: -1 -1 -1\norder-kind: -1 -1 -1\norder-colour: -1 -1 -1\n"
                << "layout:\n" << firstRow << "\n";
            for (int r = 1; r < 9; ++r) out << "1 1 1 1 1 1 1 1 1\n";
            out << "end\n\n";
        };
        const char* plain = "1 1 1 1 1 1 1 1 1";
        record(1, "2 moves", 1, plain);
        record(2, "1 moves", 9000000, plain);
        record(3, "5 seconds", 9000000, plain);
        record(4, "30 moves", 100, "0 1 1 1 1 1 1 1 1");
        return write("levels.txt", out.str());
    }
};

inline std::string quoted(const std::string& s) { return "'" + s + "'"; }

} // namespace playkit
