// A level session on the headless play screen: when it ends, the bonus,
// the win test, the continue offer, lives, quitting, time bombs over a run
// of moves, and the way from the end popups back into a level.

#include "GameLayerWorld.h"

#include "engine/graphics/Label.h"
#include "game/board/BoosterAction.h"
#include "game/level/Splash.h"
#include "game/ui/GameLosePopUp.h"
#include "game/ui/GameWinPopUp.h"
#include "game/ui/LevelPopUp.h"

#include <algorithm>

using engine::Director;

namespace {

int countKind(Board& b, int type) {
    int n = 0;
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) n += b.orbAt(x, y).type == type;
    return n;
}

} // namespace

class GameLayerSessionTest : public GameLayerWorld {};

TEST_F(GameLayerSessionTest, ScoreLevelPlaysEveryMove) {
    ASSERT_TRUE(start(kScoreLevel));
    game()->session().score = 500; // far above the target of 150
    game()->session().movesLeft = 9;
    board().locked = true;
    layer->checkGameSituation();
    EXPECT_FALSE(game()->levelOver());
    EXPECT_FALSE(board().locked);

    game()->session().movesLeft = 0;
    layer->checkGameSituation();
    EXPECT_TRUE(game()->levelOver());
    // Nothing to convert: the win test follows the bonus at once.
    EXPECT_EQ(countKind(board(), OrbType::MagicFire), 0);
    clock().runUntilIdle(30);
    EXPECT_TRUE(layer->isGameWinPopUpOpen());
}

TEST_F(GameLayerSessionTest, WebLevelEndsAtOnceAndTurnsMovesIntoFires) {
    ASSERT_TRUE(start(kWebLevel));
    clock().fastForwardFor(1.5);
    board().websLeft = 0;
    game()->session().score = 100;
    game()->session().movesLeft = 8;
    layer->checkGameSituation();
    EXPECT_TRUE(game()->levelOver());
    EXPECT_EQ(countKind(board(), OrbType::MagicFire), 8);
    EXPECT_EQ(game()->movesLeft(), 0);
    EXPECT_TRUE(game()->bonusShown());
    const int before = game()->score();
    clock().runUntilIdle(60);
    // The fires went off for double points and the level was won.
    EXPECT_GE(game()->score(), before + 8 * 400);
    EXPECT_TRUE(layer->isGameWinPopUpOpen());
    EXPECT_GE(save()->getStars(kWebLevel - 1), 3);
}

TEST_F(GameLayerSessionTest, TimeLevelRunsItsFullTime) {
    ASSERT_TRUE(start(kTimeLevel));
    layer->removeMissionBanner(); // starts the clock
    EXPECT_TRUE(layer->isTimerRunning());
    board().websLeft = 0;
    game()->session().score = 1000;
    // 59 down to 00, and over on the tick after 00.
    clock().fastForwardFor(60.5);
    EXPECT_FALSE(game()->levelOver());
    EXPECT_FLOAT_EQ(layer->secondsLeft(), 0.0f);
    clock().fastForwardFor(1.0);
    EXPECT_TRUE(layer->timeOver());
    EXPECT_TRUE(game()->levelOver());
}

TEST_F(GameLayerSessionTest, TimeRunningOutDuringAMoveWaitsForItsEnd) {
    ASSERT_TRUE(start(kTimeLevel));
    layer->setSecondsLeft(1);
    layer->removeMissionBanner();
    board().locked = true; // a move is playing
    clock().fastForwardFor(2.5);
    EXPECT_TRUE(layer->timeOver());
    EXPECT_FALSE(game()->levelOver());
    layer->checkGameSituation(); // the move's end
    EXPECT_TRUE(game()->levelOver());
}

// The session outlives its play screen (the end popups and the Java side
// read its score), so each level that opens must start a fresh one: the
// clock, the end flags and the hand-over of the last level do not carry
// over.
TEST_F(GameLayerSessionTest, EachLevelOpensAFreshSession) {
    ASSERT_TRUE(start(kTimeLevel));
    layer->removeMissionBanner();
    clock().fastForwardFor(62);
    ASSERT_TRUE(layer->timeOver());
    clock().runUntilIdle(60);
    ASSERT_TRUE(game()->session().handedOver);

    ASSERT_TRUE(start(kScoreLevel));
    EXPECT_EQ(game()->session().phase(), LevelSession::Phase::Playing);
    EXPECT_FALSE(layer->timeOver());
    EXPECT_FLOAT_EQ(layer->secondsLeft(), -1.0f);
    EXPECT_EQ(game()->movesLeft(), 10);
    EXPECT_EQ(game()->score(), 0);
    EXPECT_TRUE(layer->noMoveMadeYet());

    ASSERT_TRUE(start(kTimeLevel));
    EXPECT_FALSE(layer->timeOver());
    EXPECT_FLOAT_EQ(layer->secondsLeft(), 60.0f);
    EXPECT_FALSE(game()->session().handedOver || game()->levelOver() || game()->levelLost());
}

TEST_F(GameLayerSessionTest, EnemiesDefeatedBelowTargetGoOnThenOfferAContinue) {
    save()->setValueExtraMovesPack(1);
    ASSERT_TRUE(start(kEnemyLevel));
    clock().fastForwardFor(1.5);
    board().enemiesLeft = 0;
    game()->session().score = 10;
    game()->session().movesLeft = 3;
    layer->checkGameSituation();
    EXPECT_FALSE(game()->levelOver());

    game()->session().movesLeft = 0;
    layer->checkGameSituation();
    clock().runUntilIdle(30);
    EXPECT_TRUE(hasChild(GameLayer::kTagExtraLimiterPopUp));
    EXPECT_FALSE(layer->isGameLosePopUpOpen());

    // "Yes": exactly five moves, and the bonus message may come again.
    layer->consumeStoredItem();
    layer->consumeStoredItem(); // a second press spends nothing
    EXPECT_EQ(game()->movesLeft(), 5);
    EXPECT_EQ(save()->record().extraMovesPack, 0);
    EXPECT_FALSE(game()->levelOver());
    EXPECT_FALSE(game()->bonusShown());
    EXPECT_FALSE(board().locked);
}

TEST_F(GameLayerSessionTest, NoPackGoesStraightToTheLoss) {
    save()->setValueExtraMovesPack(0);
    ASSERT_TRUE(start(kEnemyLevel));
    clock().fastForwardFor(1.5);
    game()->session().score = 10;
    game()->session().movesLeft = 0;
    layer->checkGameSituation();
    clock().runUntilIdle(30);
    EXPECT_FALSE(hasChild(GameLayer::kTagExtraLimiterPopUp));
    EXPECT_TRUE(layer->isGameLosePopUpOpen());
    EXPECT_TRUE(game()->levelLost());
    EXPECT_EQ(save()->getLives(), 4);
}

TEST_F(GameLayerSessionTest, OrderLevelWithEmptySlotsIsWonByTheFirstOrder) {
    ASSERT_TRUE(start(kOrderLevel));
    clock().fastForwardFor(1.5);
    EXPECT_EQ(board().orderQuantity[1], -1);
    board().orderQuantity[0] = 0;
    game()->session().score = 60;
    game()->session().movesLeft = 10;
    layer->checkGameSituation();
    EXPECT_TRUE(game()->levelOver());
    clock().runUntilIdle(120);
    EXPECT_TRUE(layer->isGameWinPopUpOpen());
}

TEST_F(GameLayerSessionTest, ALifeIsTakenOneSecondInAndGivenBackOnAWin) {
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(0.9);
    EXPECT_EQ(save()->getLives(), 5);
    clock().fastForwardFor(0.2);
    EXPECT_EQ(save()->getLives(), 4);
    game()->session().score = 1000;
    game()->session().movesLeft = 0;
    layer->checkGameSituation();
    clock().runUntilIdle(30);
    EXPECT_EQ(save()->getLives(), 5);
}

TEST_F(GameLayerSessionTest, QuittingBeforeTheFirstMoveCostsNothing) {
    // Within the first second (no life taken yet) and after it.
    for (double wait : {0.5, 1.5}) {
        save()->setValueLives(5);
        ASSERT_TRUE(start(kScoreLevel));
        clock().fastForwardFor(wait);
        Director::getInstance().getTouchDispatcher().backKey();
        // It asks first, and says the life stays.
        ASSERT_TRUE(hasChild(GameLayer::kTagQuitPopUp)) << "after " << wait << " s";
        layer->closeQuitGamePopUp();
        clock().fastForwardFor(2.0);
        EXPECT_EQ(save()->getLives(), 5) << "after " << wait << " s";
        EXPECT_TRUE(game()->levelLost());
        EXPECT_EQ(game()->currentScene, SceneWorldMap);
    }
}

TEST_F(GameLayerSessionTest, QuittingAfterAMoveOpensThePopupAndCostsTheLife) {
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    game()->session().movesLeft = 9;
    Director::getInstance().getTouchDispatcher().backKey();
    EXPECT_TRUE(hasChild(GameLayer::kTagQuitPopUp));
    EXPECT_TRUE(layer->isPopUpOpen());
    layer->closeQuitGamePopUp();
    clock().runUntilIdle(10);
    EXPECT_TRUE(layer->isGameLosePopUpOpen());
    EXPECT_EQ(save()->getLives(), 4);
}

TEST_F(GameLayerSessionTest, TheBonusSetsABatFreeAsATapWould) {
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    Orb& bat = board().orbAt(4, 4);
    bat.type = OrbType::Bat;
    bat.color = OrbColor::None;
    bat.reloadSprite();
    game()->session().score = 1000;
    game()->session().movesLeft = 0;
    board().locked = true;
    layer->checkGameSituation();
    EXPECT_TRUE(game()->levelOver());
    EXPECT_TRUE(BoosterAction::GetInstance()->isAnimating()); // the bats fly
    EXPECT_TRUE(game()->bonusShown());
    clock().runUntilIdle(60);
    EXPECT_EQ(countKind(board(), OrbType::Bat), 0);
    EXPECT_TRUE(layer->isGameWinPopUpOpen());
}

TEST_F(GameLayerSessionTest, BonusStopsWhenNoPlainPieceIsLeft) {
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y) board().orbAt(x, y).type = OrbType::Blocked;
    game()->session().score = 1000;
    game()->session().movesLeft = 0;
    board().locked = true;
    game()->session().levelOver = true;
    game()->session().movesLeft = 6;
    Splash::splashLoop(*layer, board());
    EXPECT_EQ(countKind(board(), OrbType::MagicFire), 0);
    EXPECT_EQ(game()->movesLeft(), 0);
}

namespace {

Orb* findBomb(Board& b) {
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y)
            if (b.orbAt(x, y).type == OrbType::TimeBomb) return &b.orbAt(x, y);
    return nullptr;
}

} // namespace

// A time bomb counts down at the end of each move that made a run: not
// after a swap that was undone, nor after a booster.
TEST_F(GameLayerSessionTest, TimeBombsCountDownOncePerMove) {
    save()->setValueBroomPack(1);
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    Orb& bomb = board().orbAt(8, 0);
    bomb.type = OrbType::TimeBomb;
    bomb.bombCountdown = 5;
    bomb.bombArmed = true;
    bomb.color = OrbColor::None; // no run takes it: the same bomb counts all along
    bomb.reloadSprite();

    enum Act { Run, NoRun, Broom };
    struct Step {
        Act act;
        int countdown;
    };
    const Step steps[] = {{Run, 4}, {NoRun, 4}, {Broom, 4}, {Run, 3}, {Run, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(int(&s - steps));
        int x = -1, y = -1;
        if (s.act == Broom) {
            layer->useBroom();
            ASSERT_TRUE(layer->isBroomMode());
            tap(0, 8);
        } else {
            ASSERT_TRUE(findSwap(s.act == Run, x, y));
            dragRight(x, y);
        }
        ASSERT_TRUE(board().locked);
        ASSERT_TRUE(settle());
        Orb* b = findBomb(board());
        ASSERT_NE(b, nullptr) << "the bomb was destroyed";
        EXPECT_EQ(b->bombCountdown, s.countdown);
    }
    EXPECT_EQ(game()->movesLeft(), 10 - 3);

    // At 1, the next move sets it off: the level is lost, straight to the
    // lose popup.
    findBomb(board())->bombCountdown = 1;
    int x = -1, y = -1;
    ASSERT_TRUE(findSwap(true, x, y));
    dragRight(x, y);
    clock().runUntilIdle(30);
    EXPECT_TRUE(game()->levelLost());
    EXPECT_FALSE(hasChild(GameLayer::kTagExtraLimiterPopUp));
    EXPECT_TRUE(layer->isGameLosePopUpOpen());
    EXPECT_EQ(save()->getLives(), 4);
}

// Retry and Next Level open the level popup over the play screen; its Play
// starts a fresh level screen, and closing it leads back to the map.
TEST_F(GameLayerSessionTest, EndPopUpsOpenTheLevelPopUpOverThePlayScreen) {
    enum Button { WinRetry, WinNextLevel, LoseRetry, LoseRetryWithoutLives };
    struct Case {
        Button button;
        int level;        // the level popup's, 0: none (back to the map)
        bool play;        // Play, else close the level popup
    };
    const Case cases[] = {{WinRetry, kScoreLevel, true},
                          {WinNextLevel, kScoreLevel + 1, false},
                          {LoseRetry, kScoreLevel, false},
                          {LoseRetryWithoutLives, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.button));
        save()->setValueLives(5);
        ASSERT_TRUE(start(kScoreLevel));
        clock().fastForwardFor(1.5);
        game()->session().movesLeft = 0;
        if (c.button == WinRetry || c.button == WinNextLevel) {
            game()->session().score = 1000;
            layer->checkGameSituation();
            clock().runUntilIdle(30);
            auto* win = dynamic_cast<GameWinPopUp*>(layer->getChildByTag(GameLayer::kTagWinPopUp));
            ASSERT_NE(win, nullptr);
            game()->unlockAnimationPending = false; // the map has no unlock to show
            if (c.button == WinRetry) win->retryButton(nullptr);
            else win->nextLevelButton(nullptr);
        } else {
            layer->checkGameSituation();
            clock().runUntilIdle(30);
            auto* lose = dynamic_cast<GameLosePopUp*>(layer->getChildByTag(GameLayer::kTagLosePopUp));
            ASSERT_NE(lose, nullptr);
            if (c.button == LoseRetryWithoutLives) {
                save()->setValueLives(0);
                store().setInt64("LifeClock", kNow);
            }
            lose->retryButton(nullptr);
        }
        clock().fastForwardFor(1.0);
        if (c.level == 0) {
            EXPECT_FALSE(layer->isLevelPopUpOpen());
            EXPECT_EQ(game()->currentScene, SceneWorldMap);
            continue;
        }
        ASSERT_TRUE(layer->isLevelPopUpOpen());
        auto* popup = dynamic_cast<LevelPopUp*>(layer->getChildByTag(GameLayer::kTagLevelPopUp));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getLevel(), c.level);
        EXPECT_EQ(game()->currentScene, SceneGame);
        if (c.play) {
            popup->play();
            clock().fastForwardFor(2.0);
            EXPECT_EQ(game()->currentScene, SceneGame);
            EXPECT_EQ(game()->currentLevel, c.level);
            engine::Node* fresh = game()->getGameLayer();
            ASSERT_NE(fresh, nullptr);
            EXPECT_NE(fresh, layer.get());
            EXPECT_FALSE(game()->levelOver());
        } else {
            popup->closePopUp(PopUp::CloseUp);
            clock().fastForwardFor(2.0);
            EXPECT_EQ(game()->currentScene, SceneWorldMap);
        }
    }
}

// The mission banner spreads its words over its lines: a text that would
// leave one word alone on its last line is wrapped narrower, on as many lines.
TEST(MissionBanner, ItsWordsSpreadOverItsLinesInsteadOfLeavingOneAlone) {
    for (const char* text : {"Reach 300 Points in 15 Moves", "Clear all the Spider Webs in 20 Moves",
                             "Bring all the potions down to the bottom in 30 Moves"}) {
        auto oneLine = engine::Label::createWithTTF(text, "Lucida Calligraphy.ttf", 40);
        const float full = oneLine->getContentSize().width;
        ASSERT_GT(full, 0) << text;
        // A little narrower than the text: two lines, the second nearly empty.
        auto label = engine::Label::createWithTTF(text, "Lucida Calligraphy.ttf", 40, {full * 0.85f, 0});
        ASSERT_EQ(label->getLineCount(), 2) << text;
        GameLayer::balanceLines(*label);
        ASSERT_EQ(label->getLineCount(), 2) << text;
        const std::string last = label->getLines().back();
        const auto words = std::count(last.begin(), last.end(), ' ') + 1;
        EXPECT_GE(words, 2) << text << ": \"" << last << "\"";
        EXPECT_LE(label->getDimensions().width, full * 0.85f + 1) << text;
    }
}

// A tap during the bonus shows it faster; the game clock runs as before, so
// the same bonus gives the same score, and the speed is back to normal once
// the level is handed over.
TEST_F(GameLayerSessionTest, ATapHurriesTheBonusToTheSameResult) {
    int scores[2] = {0, 0};
    for (bool hurry : {false, true}) {
        SCOPED_TRACE(hurry ? "hurried" : "as it comes");
        engine::Random::seed(11);
        ASSERT_TRUE(start(kWebLevel));
        clock().fastForwardFor(1.5);
        board().websLeft = 0;
        game()->session().score = 100;
        game()->session().movesLeft = 8;
        layer->checkGameSituation();
        ASSERT_TRUE(game()->levelOver());
        clock().fastForwardFor(0.5);
        if (hurry) {
            touch().touchBegan(0, at(4, 4));
            touch().touchEnded(0, at(4, 4));
            EXPECT_TRUE(layer->isBonusHurried());
            EXPECT_EQ(Director::getInstance().speed(), GameLayer::kBonusHurry);
        }
        clock().runUntilIdle(60);
        ASSERT_TRUE(layer->isGameWinPopUpOpen());
        EXPECT_EQ(Director::getInstance().speed(), 1);
        scores[hurry] = game()->score();
    }
    EXPECT_EQ(scores[1], scores[0]);
    EXPECT_GT(scores[0], 100 + 8 * 400);
}
