// The daily gift on the world map, played by taps: the nine cards, the
// prize with more than one gift pack and with the last one, the come-back
// clock, and the server's timer and its time-out over real loopback HTTP
// against the development service.

#include "WorldMapTest.h"

#include "engine/core/Director.h"
#include "game/online/BadRequestManager.h"
#include "game/online/DataSource.h"
#include "game/online/GameHttpClient.h"
#include "game/online/OnlineConfig.h"
#include "game/online/OnlineTargets.h"
#include "game/online/SynchronizePlayer.h"
#include "game/online/WebService.h"
#include "game/progress/TypeOfBuy.h"
#include "game/ui/DailyGift.h"

#include "Server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Adds up the nine booster quantities, so that a prize shows as a rise of exactly one. The tests
// around it steer the gift popup through the pack count and last gift time in the save, the wall
// clock, and in some tests a real server on its own thread. Server replies arrive only while
// frames run, so settle() has to come before anything a reply changes is read. The service starts
// switched off; a test that wants it calls startServer() before openMap(), since the map sends
// requests as it opens.
int boosters() {
    int n = 0;
    for (int type = 1; type <= 9; ++type) n += SaveGame::GetInstance()->getBoosterQuantity(type);
    return n;
}

} // namespace

// Server and thread stay empty until startServer() runs, so teardown checks for both, and seen()
// may be called only after a start.
class OnlineMap : public WorldMapWorld {
protected:
    void SetUp() override {
        WorldMapWorld::SetUp();
        OnlineConfig::setConfigHost("");
        DataSource* ds = DataSource::GetInstance();
        ds->isWebServiceOn = false;
        ds->showDailyGift = true;
        // One second, so a test can pass the time-out with little more than a second of frames.
        ds->dailyGiftTimeOut = 1;
        DailyGift::installOnMap();
        SynchronizePlayer::install();
        answerFlag("hasConnectivity", true);
        save()->setCorvelId("corvel-1");
        save()->setPersistentId("persistent-1");
        WebService::resetPendingMirrors();
    }
    void TearDown() override {
        // The client goes first, while the server still runs. Then stop() lets run() return, the
        // join waits for that, and only then is the server freed, because the thread works on it
        // until it ends.
        GameHttpClient::destroyInstance();
        if (server) server->stop();
        if (serverThread.joinable()) serverThread.join();
        server.reset();
        // These targets and settings are shared by the whole process and would carry over into the
        // next test.
        OnlineTargets::setDailyGift(nullptr);
        OnlineTargets::setSync(nullptr);
        DataSource::GetInstance()->isWebServiceOn = false;
        DataSource::GetInstance()->showDailyGift = false;
        OnlineConfig::resetToDefaults();
        WorldMapWorld::TearDown();
    }
    // Answers are kept by method name and a new one replaces the old, so a test can cut the
    // connection halfway through.
    void answerFlag(const std::string& method, bool v) {
        JavaValue j;
        j.z = v;
        java->answers[method] = j;
    }
    void startServer(ServerOptions o) {
        // Fills in what every test shares; callers set only faults and delays. The path is the
        // same at each start, so a second server in one test is given the same database file.
        o.dbPath = resources->path() + "/server.sqlite";
        o.clientId = OnlineConfig::clientId();
        o.clientSecret = OnlineConfig::clientSecret();
        o.logRequests = false;
        server = std::make_unique<NocturnaServer>();
        std::string err;
        ASSERT_TRUE(server->start(o, err)) << err;
        // run() gets its own thread because the test thread must go on stepping frames to receive
        // the replies.
        serverThread = std::thread([this] { server->run(); });
        // The player's session, as the social network issued it.
        server->store().putSession("1000001.social-token", 1000001, server->now() + 86400);
        // The port is read from the started server, so the address can be set only now.
        DataSource::GetInstance()->serverAddress = "http://127.0.0.1:" + std::to_string(server->port());
        DataSource::GetInstance()->isWebServiceOn = true;
    }
    // Real time passes (for the network) while frames run.
    static bool settle(double seconds = 10) {
        // The limit is in real time, since the game's wall clock moves only when a test moves it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Without a client there is nothing to wait for, and the result is true.
        while (GameHttpClient::hasInstance() && GameHttpClient::getInstance()->outstanding() > 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine::Director::getInstance().stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more frame follows the last request, and runs even when none was outstanding.
        engine::Director::getInstance().stepFrame();
        return true;
    }
    int seen(const std::string& path) const {
        int n = 0;
        for (const auto& s : server->seen()) n += s.path == path;
        return n;
    }
    // Returns whatever the gift popup shows, be it cards, clock or spinner, as all come under the
    // same tag; null when none opened.
    DailyGift* openGift() {
        map()->showDailyGift();
        runFor(0.5);
        return mapPopUp<DailyGift>(WorldMap::kTagDailyGiftPopUp);
    }
    // The card button of position p (the close button shares tag 5 with
    // the fifth card: it is told apart by where it sits).
    static engine::Node* cardButton(DailyGift* gift, int p) {
        // Positions run from 1 to 9, left to right from the top row: 5 is the centre card at (0.5,
        // 0.47).
        static const engine::Vec2 at[] = {{0.25f, 0.64f}, {0.5f, 0.64f}, {0.75f, 0.64f}, {0.25f, 0.47f}, {0.5f, 0.47f},
                                          {0.75f, 0.47f}, {0.25f, 0.3f},  {0.5f, 0.3f},  {0.75f, 0.3f}};
        const engine::Vec2 want = gift->getRelativePosition(at[p - 1]);
        for (const auto& child : gift->getMenu()->getChildren()) {
            const engine::Vec2 d = child->getPosition() - want;
            // Both tests are needed: the tag alone would also match the close button for 5. The
            // squared distance allows for rounding of less than one unit.
            if (child->getTag() == p && d.x * d.x + d.y * d.y < 1) return child.get();
        }
        return nullptr;
    }
    void pick(DailyGift* gift, int card) {
        engine::Node* b = cardButton(gift, card);
        ASSERT_NE(b, nullptr) << card;
        tap(b);
    }
    // Seconds, not days, since the gift epoch: the same unit as the last gift time in the save, so
    // the two can be compared directly.
    static int dayNow() { return static_cast<int>(engine::WallClock::now() - SaveGame::kDailyGiftEpoch); }

    std::unique_ptr<NocturnaServer> server;
    std::thread serverThread;
};

TEST_F(OnlineMap, TheMapOffersADueGiftAndCountsIt) {
    // Zero stands for a gift never taken, so one is due and opening the map raises the pack count
    // to 1.
    save()->setLastDailyGiftTime(0);
    openMap();
    ASSERT_NE(map()->getTopBar()->getChildByTag(WorldMap::kTagGiftButton), nullptr);
    EXPECT_EQ(save()->getGiftPack(), 1);
    DailyGift* gift = openGift();
    ASSERT_NE(gift, nullptr);
    // The subtitle's plate stands clear of the cards.
    engine::Rect plate;
    for (const auto& child : gift->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(child.get()); s && s->getSpriteFrameName() == "PopDetailLong.png")
            plate = s->getBoundingBox();
    // Fails here if no plate was found, before the overlap checks could pass against an empty
    // rectangle.
    ASSERT_GT(plate.size.height, 0);
    for (int p = 1; p <= DailyGiftRules::kCards; ++p) {
        ASSERT_NE(cardButton(gift, p), nullptr) << p;
        // Cards are indexed from 0 while their buttons are numbered from 1.
        EXPECT_FALSE(gift->getCard(p - 1)->isVisible()) << "face down";
        const engine::Rect card = cardButton(gift, p)->getBoundingBox();
        // A card is clear when it lies wholly below or wholly above the plate; touching edges are
        // allowed.
        EXPECT_TRUE(card.maxY() <= plate.minY() || card.minY() >= plate.maxY()) << "card " << p << " over the subtitle";
    }
}

TEST_F(OnlineMap, WithTwoPacksAPickGivesAtOnceAndOffersAnotherPick) {
    startServer({});
    // The call adds to the count and does not set it. The map adds no further pack here, as the
    // one left after the pick shows.
    save()->setUpGiftPack(2);
    openMap();
    server->clearSeen();
    DailyGift* gift = openGift();
    ASSERT_NE(gift, nullptr);
    const int before = boosters();
    // No settle() before the checks: with another pack to spare the prize must come at once, even
    // though the service is on.
    pick(gift, 4);
    EXPECT_TRUE(gift->isPrizeGiven());
    EXPECT_EQ(boosters(), before + 1);
    EXPECT_EQ(save()->getGiftPack(), 1);
    EXPECT_EQ(save()->getLastDailyGiftTime(), 0) << "the day is not over while a pack waits";
    ASSERT_NE(menuItem(gift, DailyGift::kTagPlayAgain), nullptr);
    EXPECT_TRUE(javaCalls("flurryEvent").size() >= 1);
    pick(gift, 5); // a second card of the same draw gives nothing
    EXPECT_EQ(boosters(), before + 1);
    EXPECT_TRUE(settle());
    // Runs past the one-second time-out as well, so a save request sent late would still be
    // counted.
    runFor(2);
    EXPECT_EQ(seen("/devices/dailygift/save"), 0) << "no server call for a pick with packs to spare";
    ASSERT_EQ(mapPopUp<DailyGift>(WorldMap::kTagDailyGiftPopUp), gift);

    // Play again: a new draw for the last pack.
    tap(menuItem(gift, DailyGift::kTagPlayAgain));
    runFor(0.5);
    // Looked up again and not read through the old pointer, since playing again may put a new
    // popup in its place.
    DailyGift* again = mapPopUp<DailyGift>(WorldMap::kTagDailyGiftPopUp);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isPrizeGiven()) << "a new draw";
    EXPECT_FALSE(again->isChosen());
}

TEST_F(OnlineMap, TheLastPackWithoutTheServiceEndsTheDayAndTheClockCountsDown) {
    save()->setUpGiftPack(1);
    openMap();
    DailyGift* gift = openGift();
    ASSERT_NE(gift, nullptr);
    const int before = boosters();
    pick(gift, 9);
    EXPECT_EQ(boosters(), before + 1);
    EXPECT_EQ(save()->getGiftPack(), 0);
    // Exact equality works because the frames run so far do not move the wall clock.
    EXPECT_EQ(save()->getLastDailyGiftTime(), dayNow());
    EXPECT_EQ(menuItem(gift, DailyGift::kTagPlayAgain), nullptr);
    // "Thanks!" closes it, found by its tag as a script finds it.
    auto* thanks = menuItem(gift, DailyGift::kTagThanks);
    ASSERT_NE(thanks, nullptr);
    runFor(3);
    tap(thanks);
    EXPECT_TRUE(gift->isClosing());
    runFor(0.5);
    EXPECT_EQ(mapPopUp<DailyGift>(WorldMap::kTagDailyGiftPopUp), nullptr);

    // One second into the 86400 of the wait, so the clock starts at 23:59:59; the 3600 added later
    // bring it to 22:59:59.
    engine::WallClock::advance(1);
    DailyGift* wait = openGift();
    ASSERT_NE(wait, nullptr);
    auto* clock = dynamic_cast<engine::Label*>(wait->getImage(DailyGift::kTagClock));
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->getString(), "23:59:59");
    engine::WallClock::advance(3600);
    runFor(1);
    EXPECT_EQ(clock->getString(), "22:59:59");

    // Time's up: the popup opens again on a new draw.
    engine::WallClock::advance(86400);
    // In all 1 + 3600 + 86400 = 90001 seconds have passed since the pick, more than a full day,
    // and these frames let the popup notice it.
    runFor(1.5);
    DailyGift* next = mapPopUp<DailyGift>(WorldMap::kTagDailyGiftPopUp);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getImage(DailyGift::kTagClock), nullptr) << "the gifts, not the clock";
    EXPECT_EQ(save()->getGiftPack(), 1);
    EXPECT_NE(cardButton(next, 1), nullptr);
}

TEST_F(OnlineMap, TheServersTimerDecidesWhenTheGiftIsDue) {
    startServer({});
    save()->setLastDailyGiftTime(0);
    // Adding the negative count brings it to zero, so the pack found after settle() can only have
    // come from opening the map.
    save()->setUpGiftPack(-save()->getGiftPack());
    openMap();
    ASSERT_TRUE(settle());
    EXPECT_EQ(seen("/devices/dailygift/check"), 1);
    EXPECT_EQ(save()->getGiftPack(), 1) << "never given: due";

    DailyGift* gift = openGift();
    ASSERT_NE(gift, nullptr);
    pick(gift, 2);
    // Unlike a pick with packs to spare, the last pack is given only once the save request is
    // answered.
    EXPECT_FALSE(gift->isPrizeGiven()) << "waits for the service";
    ASSERT_TRUE(settle());
    EXPECT_TRUE(gift->isPrizeGiven());
    EXPECT_EQ(seen("/devices/dailygift/save"), 1);
    EXPECT_EQ(save()->getGiftPack(), 0);
    gift->closePopUp(PopUp::CloseAtOnce);
    runFor(0.1);

    // The local timer forgot the gift (a restored backup): the popup asks
    // the service, whose timer says tomorrow.
    save()->setLastDailyGiftTime(0);
    DailyGift* asking = openGift();
    ASSERT_NE(asking, nullptr);
    EXPECT_NE(asking->getImage(DailyGift::kTagSpinner), nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(asking->getImage(DailyGift::kTagSpinner), nullptr);
    ASSERT_NE(asking->getImage(DailyGift::kTagClock), nullptr) << "the come-back screen";
    EXPECT_EQ(save()->getGiftPack(), 0);
    // Just under a full day of 86400 seconds, with 400 to spare for the time since the gift was
    // saved.
    EXPECT_GT(DailyGiftRules::secondsRemainingNow(), 86000);
}

TEST_F(OnlineMap, AnAnswerAfterTheTimeOutGivesNothingMoreAndAFailureIsResent) {
    struct Case {
        // Both replies come after the time-out. The first is a success and must not give a second
        // prize; the second is an error and must leave the save request queued for resending.
        const char* name;
        std::vector<std::string> faults;
        bool queued;
    } cases[] = {{"late success", {"/devices/dailygift/save:slow:1"}, false},
                 {"late failure", {"/devices/dailygift/save:slow:1", "/devices/dailygift/save:500:1"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerOptions o;
        // The server's delay of 1.5 seconds is longer than the one-second time-out.
        o.slowMillis = 1500;
        for (const std::string& f : c.faults) {
            Fault fault;
            std::string err;
            ASSERT_TRUE(Fault::parse(f, fault, err)) << err;
            o.faults.push_back(fault);
        }
        // The old thread must be joined before startServer() assigns a new one, as assigning over
        // a thread that is still joinable ends the program.
        if (server) {
            server->stop();
            serverThread.join();
        }
        startServer(o);
        // Adds the difference to one: with 0 packs it adds 1, with 1 it adds nothing. Each round
        // thus starts on its last pack.
        save()->setUpGiftPack(1 - save()->getGiftPack());
        openMap();
        DailyGift* gift = openGift();
        ASSERT_NE(gift, nullptr);
        const int before = boosters();
        // Noted before the pick, because a failed save would take this free slot and is looked for
        // there afterwards.
        const int freeSlot = BadRequestManager::getInstance()->getEmptyNumber();
        pick(gift, 7);
        EXPECT_NE(gift->getChildByTag(DailyGift::kTagLoading), nullptr);
        runFor(1.1); // dailyGiftTimeOut
        EXPECT_TRUE(gift->checkTimeOut());
        EXPECT_TRUE(gift->isPrizeGiven());
        EXPECT_EQ(boosters(), before + 1);
        // Closed before the reply arrives, so the late answer has to be handled without its popup.
        gift->closePopUp(PopUp::CloseAtOnce);
        ASSERT_TRUE(settle());
        EXPECT_EQ(boosters(), before + 1) << "given once";
        EXPECT_EQ(save()->getGiftPack(), 0);
        const bool queued = BadRequestManager::getInstance()->kindAt(freeSlot) == BadRequestManager::kDailyGiftSave;
        EXPECT_EQ(queued, c.queued);
        // The queue outlasts the test, so the entry is taken out again.
        if (queued) BadRequestManager::getInstance()->deleteBadRequest(freeSlot);
    }
}

TEST_F(OnlineMap, AFailureBeforeTheTimeOutCancelsThePick) {
    ServerOptions o;
    Fault fault;
    std::string err;
    // An error without a delay, so the reply comes before the one-second time-out and the pick can
    // still be undone.
    ASSERT_TRUE(Fault::parse("/devices/dailygift/save:500:1", fault, err));
    o.faults.push_back(fault);
    startServer(o);
    save()->setUpGiftPack(1 - save()->getGiftPack());
    openMap();
    DailyGift* gift = openGift();
    ASSERT_NE(gift, nullptr);
    const int before = boosters();
    pick(gift, 1);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(gift->isPrizeGiven());
    EXPECT_FALSE(gift->isChosen()) << "the player may pick again";
    EXPECT_EQ(save()->getGiftPack(), 1);
    EXPECT_EQ(boosters(), before);
    EXPECT_NE(map()->getChildByTag(DailyGift::kTagErrorPopUp), nullptr);
    // Twice the time-out passes: had it stayed armed, it would now give the prize of the cancelled
    // pick.
    runFor(2); // the time-out no longer fires
    EXPECT_FALSE(gift->isPrizeGiven());

    // Without a connection a pick shows the notice and spends nothing.
    answerFlag("hasConnectivity", false);
    pick(gift, 3);
    EXPECT_FALSE(gift->isChosen());
}

TEST_F(OnlineMap, TheMapSyncsThePlayerWhenBuiltAndEveryDelayAndShowsWhatTheServiceHeld) {
    startServer({});
    // Keeps the daily gift out of this test, which counts sync requests only.
    DataSource::GetInstance()->showDailyGift = false;
    DataSource::GetInstance()->playerSyncDelay = 30;
    // The service knows the player at level 12 (from another device).
    server->store().savePlayer(1000001, Json::Value(Json::objectValue), 0);
    server->store().raiseLevel(1000001, 12);
    answerFlag("getIsLoggedIn", true);
    // The token and the id 1000001 must match the session stored by startServer() and the player
    // saved above, so that the service finds level 12 for this player.
    java->answerText("getAccessToken", "1000001.social-token");
    java->answerText("getUserInformation", "Morgana");
    JavaValue id;
    id.j = 1000001;
    java->answers["getPlayerID"] = id;

    openMap();
    ASSERT_NE(button(1), nullptr);
    // Checked before settle(), while the map still shows only what the local save knows.
    EXPECT_FALSE(button(12)->isVisible());
    ASSERT_TRUE(settle());
    EXPECT_EQ(seen("/players/sync"), 1) << "when the map is built";
    ASSERT_NE(button(12), nullptr);
    EXPECT_TRUE(button(12)->isVisible()) << "the map re-read the levels the service held";
    EXPECT_TRUE(button(12)->isEnabled());
    // The level held by the service is the highest one opened, so the next stays hidden.
    EXPECT_FALSE(button(13)->isVisible());

    // Stops a second short of the 30-second delay, as settle() steps frames of its own; the 1.5
    // seconds that follow carry the total past 30.
    runFor(29);
    ASSERT_TRUE(settle());
    EXPECT_EQ(seen("/players/sync"), 1);
    runFor(1.5);
    ASSERT_TRUE(settle());
    EXPECT_EQ(seen("/players/sync"), 2) << "every playerSyncDelay seconds";
}
