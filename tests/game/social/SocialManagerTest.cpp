// The social session's records: friends as the Java side adds them, the
// lookups, the friends' levels from the web service, and photos that arrive
// before, after or instead of a picture.

#include "SocialWorld.h"

#include "game/bridge/CppCaller.h"
#include "game/bridge/MainThreadQueue.h"

namespace {

class SocialManagerTest : public SocialWorld {};

TEST_F(SocialManagerTest, FriendIdsMustBeDecimalDigitsBeforeTheyReachAPictureAddress) {
    // The limit is a signed 64-bit number: 9223372036854775807 is the largest that passes and one
    // more is refused, as is any sign, space, letter or path.
    struct Case {
        const char* id;
        bool valid;
    } cases[] = {
        {"1000001", true},   {"0", true},          {"9223372036854775807", true}, {"9223372036854775808", false},
        {"", false},         {"-5", false},        {"12a", false},                {"../1/picture", false},
        {"1 2", false},      {"12345678901234567890", false},
    };
    // The address is given with a slash at its end, yet the expected picture address has just one
    // there.
    PhotoDownloader::setGraphHost("http://127.0.0.1:1/");
    for (const Case& c : cases) {
        // The same rule holds in three places: the check itself, the creation of a friend, which
        // gives null, and the picture address, which comes out empty.
        EXPECT_EQ(FBFriend::isValidId(c.id), c.valid) << c.id;
        EXPECT_EQ(FBFriend::create(c.id, false) != nullptr, c.valid) << c.id;
        EXPECT_EQ(PhotoDownloader::pictureUrl(c.id),
                  c.valid ? "http://127.0.0.1:1/" + std::string(c.id) + "/picture?width=64&height=64" : "")
            << c.id;
    }
}

TEST_F(SocialManagerTest, TheJavaSidesRecordsKeepTheirOrderAndARepeatedOrBadFriendIsSkipped) {
    const std::string huge(500, 'x');
    CppCaller::setPlayer(std::string("1000001"), std::string("Morgana"), std::string("Fay"));
    CppCaller::addFriend(std::string("1000003"), std::string("Carol"), std::string(""));
    // No last name at all, as when the Java side passes null, next to a first name that is far too
    // long.
    CppCaller::addFriend(std::string("1000002"), huge, std::nullopt);
    // The first record of an id wins: Carol keeps her name and her place.
    CppCaller::addFriend(std::string("1000003"), std::string("Carol again"), std::string(""));
    CppCaller::addFriend(std::string("not-an-id"), std::string("Mallory"), std::string(""));
    CppCaller::addFriendLevel(std::string("1000002"), 7);
    // A level for an unknown id is dropped and does not create a friend.
    CppCaller::addFriendLevel(std::string("1000099"), 9); // no such friend

    ASSERT_NE(social()->getPlayer(), nullptr);
    EXPECT_EQ(social()->getPlayer()->getFirstName(), "Morgana");
    ASSERT_EQ(social()->getFriends().size(), 2u);
    EXPECT_EQ(social()->getFriendAtIndex(0)->getId(), "1000003");
    EXPECT_EQ(social()->getFriendAtIndex(0)->getFirstName(), "Carol");
    // The 500 bytes are cut to the limit exactly, since with one-byte letters no character can be
    // split.
    EXPECT_EQ(social()->getFriendAtIndex(1)->getFirstName().size(), FBFriend::kMaxNameBytes);
    EXPECT_EQ(social()->getFriendAtIndex(1)->getLevel(), 7);
    // An index past the end gives null instead of reading outside the list.
    EXPECT_EQ(social()->getFriendAtIndex(2), nullptr);
    EXPECT_EQ(CppCaller::getFriendsQuantity(), 2);
    EXPECT_TRUE(CppCaller::isActiveFriend(std::string("1000002")));
    EXPECT_FALSE(CppCaller::isActiveFriend(std::string("1000001"))); // the player is no friend
    EXPECT_EQ(social()->getFirstNameByFacebookId("42"), "No Name");
    EXPECT_EQ(social()->getLastNameByFacebookId("42"), "No Name");
    // The player's id comes first, then the friends in the order they were added, which is not the
    // order of their numbers.
    EXPECT_EQ(social()->friendsIds(), (std::vector<int64_t>{1000001, 1000003, 1000002}));
}

TEST_F(SocialManagerTest, ANameIsCutAtACharacterNotInsideOne) {
    // 63 bytes of 'a' then a two-byte letter: cutting at 64 would split it.
    const std::string name = std::string(63, 'a') + "\xC3\xA9" + "zz";
    // The two-byte letter takes the 64th and 65th bytes, so the cut moves back to 63 and drops it
    // whole.
    EXPECT_EQ(FBFriend::limitName(name), std::string(63, 'a'));
    EXPECT_EQ(FBFriend::limitName("Morgana"), "Morgana");
}

TEST_F(SocialManagerTest, FriendsLevelsFromTheServiceSkipUnknownIdsAndStopAtAnEntryWithoutAnId) {
    for (const char* id : {"11", "12", "13"}) social()->addFriend(FBFriend::create(id, false));
    Json::Value doc(Json::objectValue);
    // The id is passed as a JSON value because the service may send it as a number or as text, and
    // both must find the friend.
    auto entry = [](const Json::Value& id, int level) {
        Json::Value e(Json::objectValue);
        e["facebookId"] = id;
        e["level"] = level;
        return e;
    };
    doc["friendsLevels"].append(entry(Json::Int64(11), 4));
    doc["friendsLevels"].append(entry(Json::Int64(99), 8)); // not a friend
    doc["friendsLevels"].append(entry("12", 6));
    // An entry without an id ends the list. What comes after it is not read, which is why friend
    // 13 stays at level 0.
    Json::Value noId(Json::objectValue);
    noId["level"] = 50;
    doc["friendsLevels"].append(noId);
    doc["friendsLevels"].append(entry(Json::Int64(13), 9)); // after the end
    std::vector<std::string> told;
    // Notes whom the manager reports, which shows that the hook fires for known friends in the
    // answer's order and not for 99.
    social()->hooks().friendLevelKnown = [&](const FBFriend& f) { told.push_back(f.getId()); };
    social()->updateFriendsLevels(doc);
    EXPECT_EQ(social()->getFriendByFacebookId("11")->getLevel(), 4);
    EXPECT_EQ(social()->getFriendByFacebookId("12")->getLevel(), 6);
    EXPECT_EQ(social()->getFriendByFacebookId("13")->getLevel(), 0);
    EXPECT_EQ(told, (std::vector<std::string>{"11", "12"}));
    // Answers without the list change nothing.
    social()->updateFriendsLevels(Json::Value("friendsLevels"));
    social()->updateFriendsLevels(Json::Value(Json::objectValue));
    EXPECT_EQ(social()->getFriendByFacebookId("11")->getLevel(), 4);
}

TEST_F(SocialManagerTest, AWaitingPlaceholderTakesThePhotoWhenItArrivesIfStillAlive) {
    FBFriendPtr f = FBFriend::create("21", false);
    social()->addFriend(f);
    // Two sprites wait for the same photo, and one is let go before it arrives; the delivery must
    // fill the first and pass over the second.
    engine::SpritePtr kept = f->getPhoto();
    engine::SpritePtr dropped = f->getPhoto();
    const engine::TexturePtr placeholder = kept->getTexture();
    dropped.reset();
    PhotoDownloader::photoArrived(f, pngBytes());
    ASSERT_TRUE(f->hasPhoto());
    // The sprite already in use has its texture exchanged, so whoever shows it need not ask again.
    EXPECT_NE(kept->getTexture(), placeholder);
    EXPECT_EQ(kept->getTexture(), f->getPhotoTexture());
    EXPECT_EQ(f->getPhotoTexture()->width(), 64);
    // Later sprites are the photo at once.
    EXPECT_EQ(social()->getPhotoByfacebookId("21")->getTexture(), f->getPhotoTexture());
    // Nobody is left waiting after a delivery, and that includes the sprite that was let go.
    EXPECT_EQ(f->waitingSpriteCount(), 0u);
}

TEST_F(SocialManagerTest, BytesThatAreNoPictureOrAPhotoAfterTheFriendWentLeaveThePlaceholder) {
    FBFriendPtr f = FBFriend::create("31", false);
    social()->addFriend(f);
    engine::SpritePtr s = f->getPhoto();
    const engine::TexturePtr placeholder = s->getTexture();
    // An empty answer, an error page, and bytes that begin like a PNG but do not go on like one.
    // After each of them the friend must still be waiting for a picture.
    for (const std::string& junk : {std::string(), std::string("<html>not found</html>"), std::string(8, '\x89')}) {
        PhotoDownloader::photoArrived(f, std::vector<char>(junk.begin(), junk.end()));
        EXPECT_FALSE(f->hasPhoto());
        EXPECT_EQ(s->getTexture(), placeholder);
    }
    // Logged out while the photo was on its way: the answer is dropped.
    social()->clean();
    // The bytes are a good picture and the test still holds the friend, so it is the end of the
    // session alone that makes the photo unwelcome.
    PhotoDownloader::photoArrived(f, pngBytes());
    EXPECT_FALSE(f->hasPhoto());
    EXPECT_EQ(s->getTexture(), placeholder);
    EXPECT_EQ(social()->getPlayer(), nullptr);
    EXPECT_TRUE(social()->getFriends().empty());
    EXPECT_FALSE(social()->getFriendsInfoDownloadFinished());
}

TEST_F(SocialManagerTest, FriendsPhotosStandAtTheirLevelsOnceEachWhateverTheOrderOfTheirLevels) {
    // The map asks the Java side whether someone is logged in, so that answer has to be yes before
    // the map opens.
    JavaValue yes;
    yes.z = true;
    java->answers["getIsLoggedIn"] = yes;
    completeLevels(8);
    openMap();
    CppCaller::setPlayer(std::string("1"), std::string("Me"), std::string(""));
    struct Case {
        const char* id;
        int level;
        bool onMap;
    } cases[] = {{"11", 3, true}, {"12", 0, false}, {"13", 122, false}, {"14", 5, true}};
    for (const Case& c : cases) {
        CppCaller::addFriend(std::string(c.id), std::string("F") + c.id, std::string(""));
        CppCaller::addFriendLevel(std::string(c.id), c.level);
    }
    // The callbacks come in the order of a real login: the friends' records are in place first,
    // then the login, then the end of the download.
    CppCaller::loginCallBack();
    CppCaller::friendsInfoDownloadFinished();
    deliver();
    EXPECT_EQ(friendPhotosOnMap(), 2);
    // The player's photo has a tag of its own and is not among the two counted above.
    EXPECT_NE(map()->getContainer()->getChildByTag(WorldMap::kTagPlayerPhoto), nullptr);
    // The service's answer names friend 11 again, a level further on: it moves, not doubles.
    Json::Value doc(Json::objectValue);
    Json::Value e(Json::objectValue);
    e["facebookId"] = Json::Int64(11);
    // From level 3 to level 6: a photo added without taking the old one away would make the count
    // 3.
    e["level"] = 6;
    doc["friendsLevels"].append(e);
    social()->updateFriendsLevels(doc);
    EXPECT_EQ(friendPhotosOnMap(), 2);
    CppCaller::logoutCallBack();
    deliver();
    EXPECT_EQ(friendPhotosOnMap(), 0);
    EXPECT_TRUE(social()->getFriends().empty());
}

} // namespace

// A photo is at most 256 KB and 512 x 512 by its header, and is shown at
// 64 x 64 whatever size it came in; anything larger leaves the placeholder.
TEST_F(SocialManagerTest, APhotoLargerThanAPhotoMayBeLeavesThePlaceholderAndOthersShowAt64) {
    struct Case {
        int w, h;
        bool noise; // pixels that do not compress: the bytes grow past the limit
        bool shown;
    };
    // 512 is still allowed and 513 is not, on either side. 4000 x 8 has far fewer pixels than 512
    // x 512 and is refused all the same, so each side is judged, not the area.
    const Case cases[] = {
        {64, 64, false, true},     {512, 512, false, true},   {32, 48, false, true},   {513, 64, false, false},
        {64, 513, false, false},   {1024, 1024, false, false}, {4000, 8, false, false}, {300, 300, true, false},
    };
    for (const Case& c : cases) {
        FBFriendPtr f = FBFriend::create("41", false);
        // Cleared in each round, because a friend with the id "41" from the round before would
        // make this one a repeat, which is skipped.
        social()->clean();
        social()->addFriend(f);
        engine::SpritePtr s = f->getPhoto();
        const engine::TexturePtr placeholder = s->getTexture();
        std::vector<char> bytes;
        if (c.noise) {
            engine::Image img(c.w, c.h);
            // A fixed start value gives the same noise in each run. The top byte is used because
            // the low bits of such a generator repeat after a few steps.
            uint32_t r = 12345;
            for (uint8_t& p : img.pixels) {
                r = r * 1103515245u + 12345u;
                p = static_cast<uint8_t>(r >> 24);
            }
            const std::string path = resources->file("noise.png");
            ASSERT_TRUE(engine::savePng(path, img));
            // Opened as binary, so that no platform changes line-end bytes inside the picture.
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
            // Makes sure that this case really tests the limit on bytes, as 300 x 300 is within
            // the limit on size.
            ASSERT_GT(bytes.size(), PhotoDownloader::kMaxPhotoBytes);
        } else {
            bytes = pngBytes(c.w, c.h);
        }
        PhotoDownloader::photoArrived(f, bytes);
        EXPECT_EQ(f->hasPhoto(), c.shown) << c.w << "x" << c.h;
        if (c.shown) {
            // Both sides come out at 64 even for 32 x 48, so small pictures are enlarged and the
            // proportions are not kept.
            EXPECT_EQ(f->getPhotoTexture()->width(), 64) << c.w << "x" << c.h;
            EXPECT_EQ(f->getPhotoTexture()->height(), 64) << c.w << "x" << c.h;
            EXPECT_EQ(s->getTexture(), f->getPhotoTexture());
        } else {
            EXPECT_EQ(s->getTexture(), placeholder) << c.w << "x" << c.h;
        }
    }
}
