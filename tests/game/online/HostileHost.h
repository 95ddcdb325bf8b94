/*
 * Runs a small HTTP server on a thread of its own, from construction to destruction. The
 * constructor picks a free port and starts loop(), which accepts a client and hands it to serve();
 * that reads one request, notes its path and sends the matching answer. The test's thread and the
 * server's thread share the answers and the noted paths, both guarded by mutex_. An answer has to
 * be set before the request that should get it, and asked() returns a copy that later requests do
 * not change.
 */
#pragma once
// A loopback HTTP host that answers every request with the status and body
// a test sets for its path (the longest matching prefix; 404 otherwise):
// what a broken or hostile service sends, over real HTTP through the game's
// own client. One connection at a time, closed after each answer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HostileHost {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };

    HostileHost() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        // The socket was bound to port 0, which lets the system choose a free port; getsockname()
        // has just filled in the one it chose.
        port_ = ntohs(a.sin_port);
        // The thread starts last, when the socket is listening and the port is known, since loop()
        // uses the members at once.
        thread_ = std::thread([this] { loop(); });
    }
    ~HostileHost() {
        // The flag is set before the join, because loop() ends only when it sees it; its poll
        // wakes at least every 50 ms to look.
        quit_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void answer(const std::string& pathPrefix, int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[pathPrefix] = {status, body};
    }
    // The paths asked, in order.
    std::vector<std::string> asked() {
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }

private:
    void loop() {
        while (!quit_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            serve(client);
            ::close(client);
        }
    }
    void serve(int client) {
        std::string in;
        char buf[16384];
        size_t headEnd = std::string::npos;
        while (!quit_) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.append(buf, static_cast<size_t>(n));
            headEnd = in.find("\r\n\r\n");
            if (headEnd == std::string::npos) continue;
            // The body, when the request has one, is read to its end.
            size_t length = 0;
            const size_t cl = in.find("Content-Length: ");
            // The header counts only when it stands before the blank line, so the same words
            // inside a body are ignored. 16 is the length of "Content-Length: ".
            if (cl != std::string::npos && cl < headEnd) length = std::stoul(in.substr(cl + 16));
            if (in.size() >= headEnd + 4 + length) break;
        }
        if (headEnd == std::string::npos) return;
        const size_t sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
        std::string path = in.substr(sp1 + 1, sp2 - sp1 - 1);
        // The query is cut off; without a '?' find() gives npos and the whole path stays.
        path = path.substr(0, path.find('?'));
        Answer a{404, "{}"};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            asked_.push_back(path);
            size_t best = 0;
            for (const auto& [prefix, answer] : answers_)
                if (path.rfind(prefix, 0) == 0 && prefix.size() >= best) {
                    best = prefix.size();
                    a = answer;
                }
        }
        std::string out = "HTTP/1.1 " + std::to_string(a.status) + " Answer\r\nContent-Type: application/json\r\n" +
                          "Content-Length: " + std::to_string(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
        size_t sent = 0;
        while (sent < out.size()) {
            // send() may take only part of the data, so the loop continues from what was sent.
            // MSG_NOSIGNAL makes a closed peer an error return here and not a signal that ends the
            // process.
            const ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> quit_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> asked_;
};
