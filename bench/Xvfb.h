#pragma once
// An X server of its own for a benchmark program (Xvfb, started on first
// use on a display it picks itself, ended with the program): the game's
// window on a real X server, as on a player's machine, without a screen.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

// One X server for the whole program, on a display it picks itself.
class Xvfb {
public:
    static Xvfb& get() {
        static Xvfb x;
        return x;
    }
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

private:
    Xvfb() {
        int fds[2];
        if (::pipe(fds) != 0) {
            error_ = "no pipe";
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1400x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char buf[32] = {};
        ssize_t n = 0, got = 0;
        while (got < static_cast<ssize_t>(sizeof buf - 1) && (n = ::read(fds[0], buf + got, sizeof buf - 1 - got)) > 0) {
            got += n;
            if (std::memchr(buf, '\n', static_cast<size_t>(got))) break;
        }
        ::close(fds[0]);
        const int number = std::atoi(buf);
        if (got <= 0 || pid_ < 0) {
            error_ = "Xvfb did not start (install the xvfb package)";
            return;
        }
        display_ = ":" + std::to_string(number);
    }
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid_ = -1;
    std::string display_, error_;
};
