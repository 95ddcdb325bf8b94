#include "game/leveldata/Tutorial.h"

namespace {
unsigned currentStep = 1;
bool showing = false;
} // namespace

bool Tutorial::haveTutorial() { return false; }
bool Tutorial::showTutorial() { return showing; }
void Tutorial::setShowTutorial(bool on) { showing = on && haveTutorial(); }

unsigned Tutorial::getMaxTutorialSteps() { return 0; }
unsigned Tutorial::getCurrentStep() { return currentStep; }
void Tutorial::resetStep() { currentStep = 1; }
void Tutorial::advanceInTutorial() { ++currentStep; }

int Tutorial::getPowerUpTutorial() { return 0; }

engine::Vec2 Tutorial::getExampleOrb1Pos() { return {-1, -1}; }
engine::Vec2 Tutorial::getExampleOrb2Pos() { return {-1, -1}; }
bool Tutorial::isCorrectDirection1(engine::Vec2) { return true; }
bool Tutorial::isCorrectDirection2(engine::Vec2) { return true; }
std::vector<engine::Vec2> Tutorial::getHighlight() { return {}; }
bool Tutorial::validateTutorial() { return true; }

int Tutorial::getOrbColor(int, int) { return 0; }
std::vector<int> Tutorial::getLevelColors() { return {}; }
bool Tutorial::containSpecialElement() { return false; }
