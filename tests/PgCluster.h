#pragma once
// A throw-away PostgreSQL cluster for the tests of the development service:
// made with Debian's initdb and pg_ctl in a temporary folder, listening only
// on a Unix socket in that folder (on a free port number, which names the
// socket), and removed when the test program ends. One cluster serves a
// whole test program; each user of it takes a fresh database of its own.
//
// As root the server programs run as the "postgres" user (PostgreSQL
// refuses to run as root). A cluster that cannot start is an error the test
// reports, never a reason to skip.

#include "Database.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

class PgCluster {
public:
    // The program's cluster, started on first use.
    static PgCluster& shared() {
        static PgCluster c;
        return c;
    }

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // The address of a new, empty database (false with error() when the
    // cluster is not running).
    std::string freshDatabase() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!ok_) return std::string();
        const std::string name = "nocturna_" + std::to_string(++databases_);
        std::string err;
        auto admin = db::Database::open(address("postgres"), err, 1);
        if (!admin) {
            error_ = "cannot reach the cluster: " + err;
            return std::string();
        }
        try {
            admin->run(db::Sql(("CREATE DATABASE " + name).c_str()));
        } catch (const db::Error& e) {
            error_ = e.what();
            return std::string();
        }
        return address(name);
    }

    std::string address(const std::string& database) const {
        return "postgresql://postgres@/" + database + "?host=" + folder_ + "&port=" + std::to_string(port_);
    }

    // Stops the cluster now (tests of a database gone away); start() again.
    bool stop() { return run(ctl() + " stop -m fast -w"); }
    bool start() {
        return run(ctl() + " start -w -t 30 -l " + folder_ + "/log -o \"-k " + folder_ + " -p " +
                   std::to_string(port_) + " -c listen_addresses='' -c fsync=off -c synchronous_commit=off"
                   " -c full_page_writes=off -c max_connections=200 -c shared_buffers=32MB\"");
    }

    ~PgCluster() {
        if (!folder_.empty()) {
            if (ok_) run(ctl() + " stop -m immediate -w");
            std::error_code ec;
            std::filesystem::remove_all(folder_, ec);
        }
    }

private:
    PgCluster() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nocturna-pg-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        if (!made) {
            error_ = "cannot make a temporary folder";
            return;
        }
        folder_ = made;
        bin_ = binFolder();
        if (bin_.empty()) {
            error_ = "no initdb under /usr/lib/postgresql/*/bin (Debian's postgresql package)";
            return;
        }
        asUser_ = ::geteuid() == 0 ? "runuser -u postgres -- " : "";
        if (::geteuid() == 0 && !run("chown postgres " + folder_, false)) {
            error_ = "cannot give " + folder_ + " to the postgres user";
            return;
        }
        port_ = freePort();
        if (!run(bin_ + "/initdb -D " + folder_ + "/data -A trust -U postgres -E UTF8 --no-sync >" + folder_ +
                 "/initdb.log 2>&1")) {
            error_ = "initdb failed: " + readAll(folder_ + "/initdb.log");
            return;
        }
        if (!start()) {
            error_ = "pg_ctl start failed: " + readAll(folder_ + "/log");
            return;
        }
        ok_ = true;
    }

    std::string ctl() const { return bin_ + "/pg_ctl -D " + folder_ + "/data"; }
    // Runs a command as the cluster's owner (or as ourselves); its output
    // goes where the command says, else nowhere.
    bool run(const std::string& command, bool asOwner = true) const {
        const bool redirected = command.find('>') != std::string::npos;
        const std::string full = (asOwner ? asUser_ : std::string()) + command + (redirected ? "" : " >/dev/null 2>&1");
        return std::system(full.c_str()) == 0;
    }
    static std::string binFolder() {
        std::error_code ec;
        std::string best;
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            const std::string bin = e.path().string() + "/bin";
            if (std::filesystem::exists(bin + "/initdb") && bin > best) best = bin;
        }
        return best;
    }
    static int freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 54329;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(fd);
        return port;
    }
    static std::string readAll(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::mutex mutex_;
    std::string folder_, bin_, asUser_, error_;
    int port_ = 0;
    int databases_ = 0;
    bool ok_ = false;
};
