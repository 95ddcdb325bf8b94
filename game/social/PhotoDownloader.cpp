/*
 * Fetches a friend's photo and hands it on as a texture. A download builds the address from the
 * checked id and sends a request with its own PhotoDownloader as the receiver; the completion then
 * decodes the bytes and updates the friend. The downloader holds the friend weakly, so a friend
 * can be freed while the request is under way. The host and the on/off switch are shared by all
 * downloads.
 */
#include "game/social/PhotoDownloader.h"

#include "engine/graphics/TextureCache.h"
#include "engine/render/Image.h"
#include "game/bridge/CorvelLog.h"
#include "game/online/GameHttpClient.h"
#include "game/social/SocialManager.h"

namespace {
// A local static is built at first use, so the setting can be read before this file's globals are
// set up.
std::string& hostSlot() {
    static std::string host = PhotoDownloader::kDefaultGraphHost;
    return host;
}
bool& enabledSlot() {
    static bool enabled = true;
    return enabled;
}
} // namespace

void PhotoDownloader::setGraphHost(const std::string& host) {
    std::string h = host;
    while (!h.empty() && h.back() == '/') h.pop_back();
    // Without its trailing slashes the host joins the path with exactly one. A text of slashes
    // alone becomes empty, and download then refuses to send.
    hostSlot() = h;
}
std::string PhotoDownloader::graphHost() { return hostSlot(); }
void PhotoDownloader::setEnabled(bool enabled) { enabledSlot() = enabled; }
bool PhotoDownloader::isEnabled() { return enabledSlot(); }

std::string PhotoDownloader::pictureUrl(const std::string& id) {
    // The id goes into the address: digits only, nothing else.
    if (!FBFriend::isValidId(id)) return std::string();
    return graphHost() + "/" + id + "/picture?width=64&height=64";
}

bool PhotoDownloader::download(const FBFriendPtr& fbFriend) {
    if (!fbFriend || !isEnabled()) return false;
    const std::string url = pictureUrl(fbFriend->getId());
    // The host needs its own test: with an empty host the address would still hold the path and
    // not be empty.
    if (url.empty() || graphHost().empty()) {
        CorvelLog::uLog("[PhotoDownloader] no picture address for this friend; keeping the placeholder");
        return false;
    }
    auto downloader = std::make_shared<PhotoDownloader>(fbFriend);
    auto request = GameHttpRequest::create();
    request->setRequestType(GameHttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag("photo");
    request->setResponseCallback(downloader, &PhotoDownloader::downloadFinished);
    GameHttpClient::getInstance()->send(request);
    // True means only that the request was handed over; the photo may still fail to arrive or to
    // decode.
    return true;
}

void PhotoDownloader::stopDownloads() {
    // Asks first, so that stopping does not create a client that was never needed.
    if (GameHttpClient::hasInstance()) GameHttpClient::getInstance()->stopDownloads();
}

void PhotoDownloader::downloadFinished(GameHttpClient*, GameHttpResponse* response) {
    FBFriendPtr f = friend_.lock();
    if (!f || !response) return;
    photoArrived(f, response->getResponseData());
}

void PhotoDownloader::photoArrived(const FBFriendPtr& f, const std::vector<char>& bytes) {
    if (!f) return;
    // The test is by object, not by id: after a logout and a new login, a photo meant for the old
    // object is dropped even if the same friend is listed again.
    if (!SocialManager::GetInstance()->isKnown(f.get())) {
        CorvelLog::uLog("[PhotoDownloader] photo of %s dropped: no longer a friend", f->getId().c_str());
        return;
    }
    engine::Image image;
    if (!engine::decodeImage(bytes.data(), bytes.size(), image)) {
        CorvelLog::uLog("[PhotoDownloader] the answer for %s is not a picture (%zu bytes); keeping the placeholder",
                        f->getId().c_str(), bytes.size());
        return;
    }
    engine::TexturePtr texture = engine::TextureCache::makeTexture(image, "photo:" + f->getId());
    if (!texture) return;
    f->updatePhoto(texture);
}
