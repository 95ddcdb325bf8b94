// The friends' leaderboard: which rows show for the player's rank, ties,
// the cache of ten levels, and answers that are incomplete, repeated or
// late.

#include "SocialWorld.h"

#include "game/online/DataSource.h"
#include "game/social/LeaderboardManager.h"

namespace {

// The friends have the ids 1 to 11, so this one cannot be mistaken for a friend's.
constexpr int64_t kPlayer = 500;

// A null id or score leaves the field out of the record altogether, which is how the tests build
// incomplete answers. Ids are JSON values so that they can be numbers or text.
Json::Value answer(int level, const std::vector<std::pair<Json::Value, Json::Value>>& records) {
    Json::Value doc(Json::objectValue);
    doc["level"] = level;
    doc["records"] = Json::Value(Json::arrayValue);
    for (const auto& [id, score] : records) {
        Json::Value r(Json::objectValue);
        if (!id.isNull()) r["facebookId"] = id;
        if (!score.isNull()) r["score"] = score;
        doc["records"].append(r);
    }
    return doc;
}

// The hooks stand in for the popup: they tell the manager which level is current and whether a
// popup is open, and note what it asks to show. No scene is needed.
class LeaderboardTest : public SocialWorld {
protected:
    void SetUp() override {
        SocialWorld::SetUp();
        lb()->cleanUp();
        DataSource::GetInstance()->isWebServiceOn = true;
        JavaValue id;
        id.j = kPlayer;
        java->answers["getPlayerID"] = id;
        social()->setPlayer(FBFriend::create(std::to_string(kPlayer), false));
        for (int i = 1; i <= 11; ++i) social()->addFriend(FBFriend::create(std::to_string(i), false));
        auto& h = lb()->hooks();
        // The hooks read level and open each time they are called, so a test can change either
        // between two answers.
        h.currentLevel = [this] { return level; };
        h.popUpOpen = [this] { return open; };
        h.showRows = [this](const std::vector<LeaderboardRecord>& rows) {
            // Only the ranks of the latest drawing are kept; an empty list means that no rows have
            // been shown.
            shown.clear();
            for (const auto& r : rows) shown.push_back(r.rank);
        };
        h.showBeTheFirst = [this] { ++beTheFirst; };
        h.showConnectionError = [this] { ++errors; };
    }
    void TearDown() override {
        lb()->cleanUp();
        // The hooks hold a pointer to this fixture while the manager lives on, so they must be
        // emptied before the fixture goes.
        lb()->hooks() = {};
        SocialWorld::TearDown();
    }
    static LeaderboardManager* lb() { return LeaderboardManager::getInstance(); }
    // Twelve records: the player's score places them at `rank`.
    static Json::Value twelveWithPlayerAt(int rank) {
        std::vector<std::pair<Json::Value, Json::Value>> r;
        // The counter moves on only in rows that are not the player's, so the eleven friends fill
        // the other eleven places without a gap.
        int friendId = 1;
        for (int place = 1; place <= 12; ++place) {
            // Scores fall from 9900 to 8800 in steps of 100, so there are no ties and place equals
            // rank. A player at rank 8 has 9200.
            const int score = 10000 - place * 100;
            if (place == rank) r.push_back({Json::Int64(kPlayer), score});
            else r.push_back({Json::Int64(friendId++), score});
        }
        return answer(7, r);
    }

    int level = 7;
    bool open = true;
    std::vector<int> shown;
    int beTheFirst = 0, errors = 0;
};

TEST_F(LeaderboardTest, RowsAreTheTopThreeAndThePlayersNeighbours) {
    // Six rows are expected each time: ranks 1 to 3 and a window of three around the player. Rank
    // 8 gives 7, 8, 9. At rank 12 nobody follows, so the window moves up to 10, 11, 12. At rank 1
    // it would overlap the top three, so it becomes 4, 5, 6.
    struct Case {
        int playerRank;
        std::vector<int> ranks;
    } cases[] = {
        {8, {1, 2, 3, 7, 8, 9}}, {12, {1, 2, 3, 10, 11, 12}}, {5, {1, 2, 3, 4, 5, 6}},
        {1, {1, 2, 3, 4, 5, 6}}, {6, {1, 2, 3, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        lb()->createLeaderboard(twelveWithPlayerAt(c.playerRank));
        EXPECT_EQ(shown, c.ranks) << "player ranked " << c.playerRank;
        // The index refers to the full list and not to the six rows shown: rank 12 has index 11.
        EXPECT_EQ(lb()->playerIndex(), c.playerRank - 1);
    }
}

// The sort must be stable. Friend 1 leads with 90, and the three with 50 stay as they came: 3, 2,
// 4. They get ranks 2, 3 and 4 instead of sharing one.
TEST_F(LeaderboardTest, EqualScoresKeepTheAnswersOrderAndStillRankOneByOne) {
    lb()->createLeaderboard(answer(7, {{Json::Int64(3), 50}, {Json::Int64(1), 90}, {Json::Int64(2), 50}, {Json::Int64(4), 50}}));
    ASSERT_EQ(lb()->records().size(), 4u);
    std::vector<std::string> order;
    for (const auto& r : lb()->records()) order.push_back(r.fbFriend->getId());
    EXPECT_EQ(order, (std::vector<std::string>{"1", "3", "2", "4"}));
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(LeaderboardTest, StrangersRepeatsAndRecordsWithoutAScoreAreSkipped) {
    lb()->createLeaderboard(answer(7, {{Json::Int64(2), 70},
                                       {Json::Int64(999), 99},   // neither a friend nor the player
                                       {Json::Int64(2), 95},     // a second record of friend 2
                                       {Json::Int64(3), Json::Value()}, // no score
                                       {"4", 40},                 // an id as text
                                       {Json::Value(), 80},       // no id: the list ends
                                       {Json::Int64(5), 30}}));
    std::vector<std::string> ids;
    for (const auto& r : lb()->records()) ids.push_back(r.fbFriend->getId());
    // For friend 2 the first record counts, even though the second has the higher score. Friend 5
    // is missing because the record without an id ended the list before it.
    EXPECT_EQ(ids, (std::vector<std::string>{"2", "4"}));
    // With the only record skipped the list is empty, and the invitation to be the first is shown
    // instead of rows.
    lb()->createLeaderboard(answer(7, {{Json::Int64(999), 10}}));
    EXPECT_EQ(beTheFirst, 1);
    // An answer that is a bare text and no object is treated like an empty one and must not throw.
    lb()->createLeaderboard(Json::Value("records"));
    EXPECT_EQ(beTheFirst, 2);
}

TEST_F(LeaderboardTest, TheCacheKeepsTenLevelsAndAWonLevelIsAskedAgain) {
    open = false;
    // Eleven levels go into a cache of ten, so the oldest entry has to leave.
    for (int l = 1; l <= 11; ++l) lb()->saveAndCreateLeaderboard(answer(l, {{Json::Int64(1), l}}));
    ASSERT_EQ(lb()->cache().size(), 10u);
    EXPECT_EQ(lb()->cache().front().level, 2); // the first level's answer went
    // Level 5 is cached already, so its entry is replaced. Adding a second one would push out
    // another level for nothing.
    lb()->saveAndCreateLeaderboard(answer(5, {{Json::Int64(1), 55}}));
    EXPECT_EQ(lb()->cache().size(), 10u); // one entry per level
    EXPECT_TRUE(shown.empty()); // no popup, nothing drawn
    lb()->saveAndCreateLeaderboard(Json::Value(Json::objectValue)); // no level: dropped
    EXPECT_EQ(lb()->cache().size(), 10u);
    level = 5;
    // After a win the cached scores are out of date; with the entry gone the next popup has to ask
    // the service again.
    lb()->deleteLeaderboardFromLevel(5);
    for (const auto& l : lb()->cache()) EXPECT_NE(l.level, 5);
}

TEST_F(LeaderboardTest, ALateAnswerOrErrorOnlyShowsForTheOpenPopupOfItsLevel) {
    // The popup is open for level 7 here, so it is only the level that keeps this error from
    // showing.
    lb()->connectionError(8); // another level
    EXPECT_EQ(errors, 0);
    lb()->connectionError(7);
    EXPECT_EQ(errors, 1);
    open = false;
    lb()->connectionError(7);
    EXPECT_EQ(errors, 1);
    lb()->saveAndCreateLeaderboard(answer(7, {{Json::Int64(1), 5}}));
    EXPECT_TRUE(shown.empty());
    open = true;
    // Now the popup is open but the answer belongs to level 8. Both conditions must hold before
    // rows are drawn, as the last answer shows.
    lb()->saveAndCreateLeaderboard(answer(8, {{Json::Int64(1), 5}}));
    EXPECT_TRUE(shown.empty());
    lb()->saveAndCreateLeaderboard(answer(7, {{Json::Int64(1), 5}}));
    EXPECT_EQ(shown, std::vector<int>{1});
}

} // namespace
