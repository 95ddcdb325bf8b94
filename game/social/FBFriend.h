#pragma once
// One social-network friend, or the player: the id (decimal digits), the
// names, the highest level the server knows and the 64 x 64 photo.
//
// Until the photo arrives, getPhoto() hands out "NoPhoto.png" sprites and
// remembers them (weakly): when the photo comes, every one of them that is
// still on screen changes to it.

#include "engine/graphics/Sprite.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <vector>

class FBFriend : public std::enable_shared_from_this<FBFriend> {
public:
    static constexpr const char* kNoPhoto = "NoPhoto.png";
    // Names longer than this (in bytes) are cut at a character boundary.
    static constexpr size_t kMaxNameBytes = 64;

    explicit FBFriend(std::string id) : id_(std::move(id)) {}
    // A record for a valid id whose photo download starts at once; null
    // (logged) for an id that is not decimal digits.
    static std::shared_ptr<FBFriend> create(const std::string& id, bool downloadPhoto = true);
    // Decimal digits only, 1 to 19 of them (a signed 64-bit number).
    static bool isValidId(const std::string& id);
    // `name` cut to kMaxNameBytes without splitting a UTF-8 character.
    static std::string limitName(const std::string& name);

    const std::string& getId() const { return id_; }
    const std::string& getFirstName() const { return firstName_; }
    const std::string& getLastName() const { return lastName_; }
    void setFirstName(const std::string& n) { firstName_ = limitName(n); }
    void setLastName(const std::string& n) { lastName_ = limitName(n); }
    int getLevel() const { return level_; }
    void setLevel(int level) { level_ = level; }

    // A new sprite of the photo, or a waiting "NoPhoto.png" sprite. The
    // caller owns it.
    engine::SpritePtr getPhoto();
    bool hasPhoto() const { return photo_ != nullptr; }
    engine::TexturePtr getPhotoTexture() const { return photo_; }
    // The photo arrived: the waiting sprites still alive take it.
    void updatePhoto(engine::TexturePtr texture);
    void deletePhoto();
    size_t waitingSpriteCount() const { return waitingSprites_.size(); }

private:
    std::string id_, firstName_, lastName_;
    int level_ = 0;
    engine::TexturePtr photo_;
    std::vector<std::weak_ptr<engine::Sprite>> waitingSprites_;
};
using FBFriendPtr = std::shared_ptr<FBFriend>;
