#include "game/level/Splash.h"

#include "game/board/Board.h"
#include "game/board/BoosterAction.h"
#include "game/flow/GameManager.h"
#include "game/flow/SoundManager.h"
#include "game/level/GameLayer.h"

#include <algorithm>

void Splash::showAbracadabra(GameLayer& layer) {
    if (!layer.session().takeBonusMessage()) return;
    layer.showMessage("Abracadabra!", 55);
    SoundManager::playEffect("Abracadabra.mp3");
}

// Sets off the first special piece, column by column. A piece that cannot
// be set off is passed over, so a step never stalls on it.
bool Splash::detonateFirstSpecial(GameLayer& layer, Board& board) {
    for (int x = 0; x < Board::kSize; ++x) {
        for (int y = 0; y < Board::kSize; ++y) {
            Orb& orb = board.orbAt(x, y);
            if (orb.markedToDelete) continue;
            bool acted = false;
            switch (orb.type) {
            case OrbType::MagicFire:
            case OrbType::CrystalBall:
                acted = board.markToDelete(x, y);
                break;
            case OrbType::MagicBook: {
                // The book is set off as if swapped with a piece of a
                // random colour; the combination ends in its own refill.
                board.comboFirst = {float(x), float(y)};
                board.comboSecond = {float(x), float(y)};
                board.comboColor = board.randomBelow(std::max(1, board.colorCount())) + 1;
                orb.inCombo = true;
                showAbracadabra(layer);
                board.effects().playCombination(board, Combination::MagicBook);
                return true;
            }
            case OrbType::Bat:
                // The bats fly as when the player taps one; their end
                // starts the refill.
                if (!BoosterAction::GetInstance()->batsBooster(board, x, y)) break;
                showAbracadabra(layer);
                return true;
            case OrbType::CrystalBallSecond:
                // Its second explosion comes with the next pass.
                acted = true;
                break;
            default: break;
            }
            if (!acted) continue;
            showAbracadabra(layer);
            board.dropAndCreateNewCandies();
            return true;
        }
    }
    return false;
}

// Turns up to `count` plain pieces picked at random into `kind`; returns
// how many were turned.
int Splash::convertPlainPieces(Board& board, int count, int kind) {
    int turned = 0;
    int failed = 0;
    while (turned < count && failed < kMaxFailedPicks) {
        const int x = board.randomBelow(Board::kSize);
        const int y = board.randomBelow(Board::kSize);
        Orb& orb = board.orbAt(x, y);
        if (orb.type != OrbType::Normal || orb.markedToDelete || orb.color == OrbColor::None) {
            ++failed;
            continue;
        }
        failed = 0;
        orb.type = kind;
        orb.reloadSprite();
        ++turned;
    }
    return turned;
}

void Splash::splashLoop(GameLayer& layer, Board& board) {
    LevelSession& session = layer.session();
    if (!GameManager::GetInstance()->inGameLayer() || session.levelLost) return;
    // Each bonus step counts its cascade from the first pass again.
    board.comboMultiplier = 1.0f;
    if (detonateFirstSpecial(layer, board)) return;

    // What is left of the limiter becomes special pieces: a crystal ball
    // a second, a magic fire a move. Seconds or moves that find no plain
    // piece are dropped with the rest, so the bonus always comes to an end.
    const bool time = session.isTimeLevel();
    if (time ? session.secondsLeft > 0 : session.movesLeft > 0) {
        showAbracadabra(layer);
        convertPlainPieces(board, session.leftoverLimiter(), time ? OrbType::CrystalBall : OrbType::MagicFire);
        session.spendLeftoverLimiter();
        if (time) layer.updateTimeLabel(0);
        else layer.updateMovesLabel(session.movesLeft);
        board.dropAndCreateNewCandies();
        return;
    }
    layer.gameEnd();
}
