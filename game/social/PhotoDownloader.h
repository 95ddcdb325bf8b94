#pragma once
// Downloads one friend's 64 x 64 photo from the social network's picture
// address (graph host + "/<id>/picture?width=64&height=64") through the
// game's HTTP client. When it arrives the bytes are decoded (the format is
// recognised from them) and the photo goes to the friend if the friend is
// still listed (or is the player); otherwise it is dropped. Bytes that are
// not a picture leave the placeholder (logged), and so does a picture larger
// than a photo may be: more than kMaxPhotoBytes, or more than kMaxPhotoSide
// on a side by its header, which is read before anything is decoded. A
// photo is shown at kPhotoSide x kPhotoSide whatever size it came in.

#include "game/social/FBFriend.h"

#include <memory>
#include <string>
#include <vector>

class GameHttpClient;
class GameHttpResponse;

class PhotoDownloader : public std::enable_shared_from_this<PhotoDownloader> {
public:
    static constexpr const char* kDefaultGraphHost = "https://graph.facebook.com";
    static constexpr size_t kMaxPhotoBytes = 256 * 1024;
    static constexpr int kMaxPhotoSide = 512;
    static constexpr int kPhotoSide = 64;

    explicit PhotoDownloader(const FBFriendPtr& fbFriend) : friend_(fbFriend) {}

    // Starts the download of the friend's photo; false (nothing sent) for a
    // friend whose id is not decimal digits or when downloads are off.
    static bool download(const FBFriendPtr& fbFriend);
    // The picture address for an id; empty for an id that is not decimal.
    static std::string pictureUrl(const std::string& id);
    // Drops every download that has not run yet.
    static void stopDownloads();

    // The social network's picture host (a setting; no trailing '/').
    static void setGraphHost(const std::string& host);
    static std::string graphHost();
    // Photo downloads on or off (tests and tools without a network).
    static void setEnabled(bool enabled);
    static bool isEnabled();

    // The completion: decode and hand the photo on.
    void downloadFinished(GameHttpClient* client, GameHttpResponse* response);
    // The same from plain bytes (the completion's work).
    static void photoArrived(const FBFriendPtr& fbFriend, const std::vector<char>& bytes);

private:
    std::weak_ptr<FBFriend> friend_;
};
