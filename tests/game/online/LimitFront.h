#pragma once
// A front on loopback before the development web service, as a production
// service's rate limiter or body limit stands before its handlers: token
// requests pass through to the service, every other call gets the refusal
// the test sets (a status such as 413 or 429, a Retry-After, a body). It
// counts the calls it refused and keeps their Idempotency-Key headers.

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LimitFront {
public:
    struct Refusal {
        int status = 429;
        std::string retryAfter; // "" none
        std::string body;
        std::string contentType = "application/json";
    };

    LimitFront(const std::string& serviceHost, int servicePort, Refusal refusal)
        : refusal_(std::move(refusal)), serviceHost_(serviceHost), servicePort_(servicePort) {
        server_.Get("/oauth/token", [this](const httplib::Request& req, httplib::Response& res) {
            httplib::Client service(serviceHost_, servicePort_);
            httplib::Headers headers;
            for (const char* name : {"Authorization", "Accept", "Content-Type"})
                if (req.has_header(name)) headers.emplace(name, req.get_header_value(name));
            std::string path = req.path;
            if (!req.params.empty()) {
                path += "?";
                bool first = true;
                for (const auto& [k, v] : req.params) {
                    path += (first ? "" : "&") + k + "=" + v;
                    first = false;
                }
            }
            auto answer = service.Get(path, headers);
            if (!answer) {
                res.status = 502;
                return;
            }
            res.status = answer->status;
            res.set_content(answer->body, "application/json");
        });
        auto refuse = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            paths_.push_back(req.path);
            keys_.push_back(req.has_header("Idempotency-Key") ? req.get_header_value("Idempotency-Key") : "");
            res.status = refusal_.status;
            if (!refusal_.retryAfter.empty()) res.set_header("Retry-After", refusal_.retryAfter);
            res.set_content(refusal_.body, refusal_.contentType.c_str());
        };
        server_.Post(".*", refuse);
        server_.Put(".*", refuse);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LimitFront() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The paths of the calls refused so far, and their Idempotency-Key values.
    std::vector<std::string> refusedPaths() {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }
    std::vector<std::string> refusedKeys() {
        std::lock_guard<std::mutex> lock(mutex_);
        return keys_;
    }

private:
    Refusal refusal_;
    std::string serviceHost_;
    int servicePort_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> paths_, keys_;
};
