/*
 * Runs each unit of work in a forked process of its own, up to a given number at once, and gathers
 * the text lines each one sends through its pipe. The parent starts children until the limit is
 * reached, polls their pipes, splits the bytes into lines and reaps a child when its pipe ends.
 * Results are stored by unit number, so their order does not depend on which child ends first.
 * Apart from its exit status, those lines are all a child hands back to the parent: changes it
 * makes to ordinary memory are lost.
 */
#include "Workers.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace sim {

namespace {

struct Child {
    pid_t pid = -1;
    int fd = -1;
    size_t unit = 0;
    std::string pending; // a line not yet ended
};

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, so the loop goes on from what was accepted.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string describe(int status) {
    if (WIFEXITED(status)) return "ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("was killed by signal ") + strsignal(WTERMSIG(status));
    return "ended abnormally";
}

} // namespace

int machineCores() {
    // The cores this process may run on (taskset, cgroups' cpusets), which
    // can be fewer than the machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int n = CPU_COUNT(&allowed);
        if (n > 0) return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 when it cannot tell, which becomes one core.
    return n == 0 ? 1 : static_cast<int>(n);
}

std::vector<UnitResult> runInWorkers(size_t units, int jobs,
                                     const std::function<int(size_t, const std::function<void(const std::string&)>&)>& work) {
    std::vector<UnitResult> results(units);
    // With a limit of zero nothing would ever be launched and the main loop would spin forever.
    if (jobs < 1) jobs = 1;
    // Nothing buffered may be written twice by the children.
    std::fflush(stdout);
    std::fflush(stderr);
    // A child that dies must not take the parent with it on a broken pipe.
    struct sigaction ignore {};
    // Children inherit this through fork, so a write to a closed pipe fails in writeAll instead of
    // killing them.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore, &previous);

    std::map<int, Child> running; // by read end
    size_t next = 0;
    auto launch = [&](size_t unit) {
        int fds[2];
        if (::pipe(fds) != 0) {
            results[unit].failure = std::string("no pipe: ") + std::strerror(errno);
            return;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            results[unit].failure = std::string("no worker process: ") + std::strerror(errno);
            return;
        }
        if (pid == 0) {
            ::close(fds[0]);
            for (const auto& [fd, c] : running) ::close(fd);
            const int out = fds[1];
            bool broken = false;
            const int status = work(unit, [out, &broken](const std::string& line) {
                // After one failed write the remaining lines are dropped, and the exit status
                // becomes 3 whatever the work returned.
                if (!broken && !writeAll(out, line + "\n")) broken = true;
            });
            ::close(out);
            // _exit does not flush stdio buffers, so anything the work printed would be lost
            // without this.
            std::fflush(stdout);
            std::fflush(stderr);
            ::_exit(broken ? 3 : status);
        }
        ::close(fds[1]);
        // The parent's write end is closed by now. If it stayed open, here or in a child forked
        // later, the read end would never report end of file.
        Child c;
        c.pid = pid;
        c.fd = fds[0];
        c.unit = unit;
        running[c.fd] = c;
    };

    while (next < units || !running.empty()) {
        while (next < units && static_cast<int>(running.size()) < jobs) launch(next++);
        // If every launch failed there is nothing to poll, and a poll without a timeout would wait
        // forever.
        if (running.empty()) continue;
        std::vector<pollfd> fds;
        for (const auto& [fd, c] : running) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (const pollfd& p : fds) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& c = running[p.fd];
            char buf[65536];
            const ssize_t n = ::read(p.fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                c.pending.append(buf, static_cast<size_t>(n));
                size_t start = 0, end;
                // A read can stop anywhere: "ab\ncd" gives the line "ab" and keeps "cd", and a
                // following "e\n" completes "cde".
                while ((end = c.pending.find('\n', start)) != std::string::npos) {
                    results[c.unit].lines.push_back(c.pending.substr(start, end - start));
                    start = end + 1;
                }
                c.pending.erase(0, start);
                continue;
            }
            // The child closed its end: it has ended or is ending.
            ::close(p.fd);
            int status = 0;
            while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
            }
            UnitResult& r = results[c.unit];
            // Success needs exit status 0 and no half line left over. With a half line, that is
            // the failure reported, even if the child was killed.
            r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && c.pending.empty();
            if (!r.ok) r.failure = c.pending.empty() ? describe(status) : "ended in the middle of a line";
            running.erase(p.fd);
        }
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
    return results;
}

} // namespace sim
