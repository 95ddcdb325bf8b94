// The combinations of two special pieces swapped together, as board
// operations: both pieces go first (they carry inCombo, so neither sets
// off its own effect and a magic book can be destroyed), then the
// combination plays (SpecialCombos).

#include "game/board/Board.h"

#include "game/board/SpecialCombos.h"

void Board::MagicFireAndMagicFire() {
    deleteComboOrbs();
    SpecialCombos::MagicFireAndMagicFire(*this);
}

void Board::MagicFireAndCrystalBall() {
    deleteComboOrbs();
    SpecialCombos::MagicFireAndCrystalBall(*this);
}

void Board::CrystalBallAndCrystalBall() {
    deleteComboOrbs();
    SpecialCombos::CrystalBallAndCrystalBall(*this);
}

void Board::MagicFireAndMagicBook() {
    deleteComboOrbs();
    SpecialCombos::MagicFireAndMagicBook(*this);
}

void Board::CrystalBallAndMagicBook() {
    deleteComboOrbs();
    SpecialCombos::CrystalBallAndMagicBook(*this);
}

void Board::MagicBookAndMagicBook() {
    deleteComboOrbs();
    SpecialCombos::MagicBookAndMagicBook(*this);
}

void Board::batAndMagicBook() {
    deleteComboOrbs();
    SpecialCombos::batAndMagicBook(*this);
}

void Board::MagicBook() {
    deleteComboOrbs();
    SpecialCombos::MagicBook(*this);
}
