// The desktop game under a file-size limit (what `prlimit --fsize` sets): a
// save that would grow a file past it must fail like a full disk, never end
// the game. The old saved game stays as it was and the player is told on the
// map, as for any save that fails.

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kGame = std::string(NOCTURNA_BINARY_DIR) + "/app/nocturna";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Ended {
    int code = -1;   // the exit status, -1 when a signal ended it
    int signal = 0;  // the signal that ended it, 0 when it exited
    std::string err; // what it wrote to stderr (a pipe: no limit applies to it)
};

// Runs the game with its data folder at `data` and every file it writes
// limited to `limitBytes`, the signal of the limit at its default action (a
// parent that ignores it would hand that on through exec).
Ended runLimited(const std::vector<std::string>& args, const std::string& data, rlim_t limitBytes) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("NOCTURNA_DATA_DIR", data.c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit lim{limitBytes, limitBytes};
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(kGame.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(kGame.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    Ended e;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) e.err.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) e.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    return e;
}

} // namespace

TEST(FileSizeLimit, ASaveBeyondTheLimitFailsLikeAFullDiskAndThePlayerIsToldOnTheMap) {
    TempFolder data, scripts;
    const std::string saved = data.file("settings.json");
    const std::string before = "{\"Lifes\":3,\"upBroomPack\":7}\n";
    std::ofstream(saved) << before;
    const std::string script = scripts.file("steps.txt");
    // 7726: the "Not Saving" notice on the map.
    std::ofstream(script) << "map\nwait 7726\nsee 7726 Not Saving\nquit\n";

    // The saved game the game writes is a few hundred bytes; 64 refuse it.
    const Ended run =
        runLimited({"--headless", "--frames", "100000", "--verbose", "--script", script}, data.path(), 64);
    EXPECT_EQ(run.signal, 0) << "ended by signal " << run.signal << "; stderr:\n" << run.err;
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("line 3 done: see 7726 Not Saving"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("line 4 done: quit"), std::string::npos) << run.err;
    EXPECT_EQ(slurp(saved), before) << "the old saved game must stay as it was";
}
