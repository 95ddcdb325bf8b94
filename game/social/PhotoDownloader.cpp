/*
 * Fetches a friend's picture over HTTP and turns the bytes into a small texture for the friend's
 * record. download() builds the address and sends the request; downloadFinished() receives the
 * answer and passes the bytes to photoArrived(), which can also be called directly. The checks
 * there go from cheap to costly: friend still known, byte count, size in the header, then
 * decoding. Each early return leaves the record as it was, so its sprites keep the placeholder.
 * The host and the on/off switch are shared by all downloads.
 */
#include "game/social/PhotoDownloader.h"

#include "engine/graphics/TextureCache.h"
#include "engine/render/Image.h"
#include "engine/render/PictureHeader.h"
#include "game/bridge/CorvelLog.h"
#include "game/online/GameHttpClient.h"
#include "game/social/SocialManager.h"

#include <algorithm>
#include <cstdint>

namespace {
// A static inside a function is built at first use, so the host can be read or set whatever the
// order in which global objects are constructed.
std::string& hostSlot() {
    static std::string host = PhotoDownloader::kDefaultGraphHost;
    return host;
}
bool& enabledSlot() {
    static bool enabled = true;
    return enabled;
}
// The picture scaled to side x side, each pixel the average of the source
// pixels it covers (a source smaller than that repeats its pixels).
engine::Image scaledTo(const engine::Image& src, int side) {
    engine::Image out(side, side);
    for (int y = 0; y < side; ++y) {
        // The lower bound y0 + 1 keeps at least one source row per target row, so the count
        // divided by below is never 0. Scaling 100 pixels to 64, target 1 covers source 1 and 2
        // (100 / 64 = 1, 200 / 64 = 3, end excluded); scaling 32 to 64, targets 0 and 1 both take
        // source 0. Width and height scale separately, so a picture that is not square is squeezed
        // into the square.
        const int y0 = y * src.height / side, y1 = std::max(y0 + 1, (y + 1) * src.height / side);
        for (int x = 0; x < side; ++x) {
            const int x0 = x * src.width / side, x1 = std::max(x0 + 1, (x + 1) * src.width / side);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* p = src.at(sx, sy);
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            uint8_t* d = out.at(x, y);
            for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(sum[c] / n);
        }
    }
    return out;
}

} // namespace

void PhotoDownloader::setGraphHost(const std::string& host) {
    // Trailing slashes go because pictureUrl adds its own before the id. A host of nothing but
    // slashes becomes empty, and download() then sends nothing.
    std::string h = host;
    while (!h.empty() && h.back() == '/') h.pop_back();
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
    return true;
}

void PhotoDownloader::stopDownloads() {
    if (GameHttpClient::hasInstance()) GameHttpClient::getInstance()->stopDownloads();
}

void PhotoDownloader::downloadFinished(GameHttpClient*, GameHttpResponse* response) {
    // The downloader holds the friend weakly, so a pending request does not keep a removed
    // friend's record alive; if the record is gone the answer is ignored.
    FBFriendPtr f = friend_.lock();
    if (!f || !response) return;
    photoArrived(f, response->getResponseData());
}

void PhotoDownloader::photoArrived(const FBFriendPtr& f, const std::vector<char>& bytes) {
    if (!f) return;
    // A record can outlive its place in the friend list, for example while a leaderboard row still
    // holds it, so being alive is not enough here.
    if (!SocialManager::GetInstance()->isKnown(f.get())) {
        CorvelLog::uLog("[PhotoDownloader] photo of %s dropped: no longer a friend", f->getId().c_str());
        return;
    }
    if (bytes.size() > kMaxPhotoBytes) {
        CorvelLog::uLog("[PhotoDownloader] the photo of %s is %zu bytes, more than a photo may be; keeping the "
                        "placeholder",
                        f->getId().c_str(), bytes.size());
        return;
    }
    int w = 0, h = 0;
    // A small file can announce a huge picture, so the size in the header is tested before
    // decodeImage would need memory for all its pixels.
    if (engine::readPictureHeader(bytes.data(), bytes.size(), w, h) && !engine::pictureFits(w, h, kMaxPhotoSide)) {
        CorvelLog::uLog("[PhotoDownloader] the photo of %s is %d x %d, larger than a photo may be; keeping the "
                        "placeholder",
                        f->getId().c_str(), w, h);
        return;
    }
    engine::Image image;
    // A width of 0 means that no usable header was found, and the bytes are then turned away
    // without trying to decode them.
    if (w == 0 || !engine::decodeImage(bytes.data(), bytes.size(), image)) {
        CorvelLog::uLog("[PhotoDownloader] the answer for %s is not a picture (%zu bytes); keeping the placeholder",
                        f->getId().c_str(), bytes.size());
        return;
    }
    if (image.width != kPhotoSide || image.height != kPhotoSide) image = scaledTo(image, kPhotoSide);
    engine::TexturePtr texture = engine::TextureCache::makeTexture(image, "photo:" + f->getId());
    if (!texture) return;
    // Hands the texture to the record, which also changes the waiting placeholder sprites that are
    // still alive.
    f->updatePhoto(texture);
}
