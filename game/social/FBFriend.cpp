/*
 * Checks friend ids, trims names and swaps placeholder sprites for the real photo. create() hands
 * the new record to PhotoDownloader; until updatePhoto() supplies a texture, getPhoto() collects
 * placeholders in waitingSprites_, and afterwards it builds sprites straight from photo_.
 */
#include "game/social/FBFriend.h"

#include "game/bridge/CorvelLog.h"
#include "game/social/PhotoDownloader.h"

using engine::Sprite;
using engine::SpritePtr;
using engine::TexturePtr;

bool FBFriend::isValidId(const std::string& id) {
    // At 19 digits both strings have equal length, so the text comparison below orders them as
    // numbers.
    if (id.empty() || id.size() > 19) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    // 19 digits may still overflow a signed 64-bit number.
    return id.size() < 19 || id <= std::string("9223372036854775807");
}

std::string FBFriend::limitName(const std::string& name) {
    if (name.size() <= kMaxNameBytes) return name;
    // With a two-byte character at bytes 63 and 64, cut steps back from 64 to 63 and the whole
    // character is dropped.
    size_t cut = kMaxNameBytes;
    // Back up over continuation bytes (10xxxxxx) to a character's start.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

std::shared_ptr<FBFriend> FBFriend::create(const std::string& id, bool downloadPhoto) {
    if (!isValidId(id)) {
        CorvelLog::uLog("[FBFriend] an id that is not decimal digits was refused (%zu bytes)", id.size());
        return nullptr;
    }
    auto f = std::make_shared<FBFriend>(id);
    if (downloadPhoto) PhotoDownloader::download(f);
    return f;
}

SpritePtr FBFriend::getPhoto() {
    if (photo_) return Sprite::createWithTexture(photo_);
    SpritePtr s = Sprite::create(kNoPhoto);
    // Forget the ones already gone, so the list does not grow for ever.
    std::erase_if(waitingSprites_, [](const std::weak_ptr<Sprite>& w) { return w.expired(); });
    waitingSprites_.push_back(s);
    return s;
}

void FBFriend::updatePhoto(TexturePtr texture) {
    if (!texture) return;
    for (const auto& w : waitingSprites_)
        if (SpritePtr s = w.lock()) s->setTexture(texture);
    waitingSprites_.clear();
    photo_ = std::move(texture);
}

void FBFriend::deletePhoto() {
    // Placeholders already handed out leave the list too, so a later updatePhoto() no longer
    // reaches them.
    photo_.reset();
    waitingSprites_.clear();
}
