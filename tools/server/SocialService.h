#pragma once
// nocturna-server's second role (--social): a small stand-in for the social
// network the game's Java side talks to on a phone, so that players on one
// machine can log in, be friends, see each other's pictures and send each
// other requests. Its data are its own tables in the server's SQLite file:
//
//   social_accounts  one per player name: a numeric id (from 1000001, given
//                    by the database), the
//                    first and last name, the level kept on the network
//   social_tokens    the session tokens issued at login ("<id>.<32 hex>",
//                    so the web service reads the player's id from them)
//   social_friends   friendships, both ways
//   social_requests  asks and gifts between friends, until taken
//
// Calls (JSON; every /social/ call but the login needs ?access_token=):
//   POST /social/login     {"name"}              -> id, token, firstName, lastName
//   GET  /social/me                              -> id, firstName, lastName, level
//   GET  /social/friends                         -> friends [{id, firstName, lastName, level}]
//   POST /social/level     {"level"}             -> level (only raised)
//   POST /social/requests  {"type","itemId","to":[ids]} -> sent (friends only)
//   GET  /social/requests                        -> requests [{idRequest, from, type, itemId, date}]
//   PUT  /social/requests  {"ids":[idRequest]}   -> taken
//   GET  /<id>/picture?width=64&height=64        -> the account's picture (PNG),
//                                                   drawn by the asset generator
//
// The seed file (--social-seed) holds lines "friends NAME NAME"; the names
// are made into accounts when missing. `nocturna-server friends add A B`
// does the same for one pair.

#include "Storage.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

class SocialService {
public:
    static constexpr int64_t kFirstId = 1000001;
    static constexpr size_t kMaxNameBytes = 40;
    static constexpr int kPictureSize = 64;

    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // Takes one route: its method, its path pattern and its handler.
    using AddRoute = std::function<void(const char* method, const char* pattern, Handler)>;

    explicit SocialService(Storage& storage) : storage_(storage) {}
    SocialService(const SocialService&) = delete;
    SocialService& operator=(const SocialService&) = delete;

    // Hands over the routes; take them before any catch-all route of the
    // server.
    void addRoutes(const AddRoute& add);
    void setTokenSeconds(int64_t seconds) { tokenSeconds_ = seconds; }
    // The most receivers of one request call, and ids of one take call.
    void setLimits(size_t recipients, size_t ids) {
        maxRecipients_ = recipients;
        maxIds_ = ids;
    }

    // A player name: 1 to 40 bytes of letters, digits, space, '-', '_' and
    // '.', not starting or ending with a space.
    static bool validName(const std::string& name);
    // The account of `name`, made when missing; 0 for a name that is not valid.
    int64_t account(const std::string& name);
    // Makes both accounts when missing and befriends them; false for a bad
    // name or a player befriending themself.
    bool befriend(const std::string& a, const std::string& b, std::string& error);
    // Reads "friends A B" lines ('#' starts a comment); false with the line
    // of the first error.
    bool loadSeed(const std::string& path, std::string& error);
    std::vector<int64_t> friendsOf(int64_t id) { return storage_.socialFriends(id); }
    bool areFriends(int64_t a, int64_t b) { return storage_.areFriends(a, b); }

    // `nocturna-server friends add A B [--db ADDRESS]`: exit status.
    static int command(int argc, char** argv, const std::string& defaultDb);

private:
    // The account a valid, unexpired token belongs to; 0 otherwise.
    int64_t sessionOf(const httplib::Request& req);
    void login(const httplib::Request& req, httplib::Response& res);
    void me(const httplib::Request& req, httplib::Response& res);
    void friends(const httplib::Request& req, httplib::Response& res);
    void level(const httplib::Request& req, httplib::Response& res);
    void sendRequests(const httplib::Request& req, httplib::Response& res);
    void pendingRequests(const httplib::Request& req, httplib::Response& res);
    void takeRequests(const httplib::Request& req, httplib::Response& res);
    void picture(const httplib::Request& req, httplib::Response& res);

    Storage& storage_;
    int64_t tokenSeconds_ = 3600;
    size_t maxRecipients_ = 5000, maxIds_ = 100;
    std::mutex pictureMutex_;
    std::map<int64_t, std::string> pictures_; // drawn once per account (at most kPictureCache)
};
