#pragma once
// After a high rating: thanks, and would the player rate the game in the
// store too?

#include "game/ui/PopUp.h"

#include <memory>

class PopUpShareRating : public PopUp {
public:
    static constexpr int kTagYes = 2380;
    static constexpr int kTagNo = 2382;

    static std::shared_ptr<PopUpShareRating> create();
    PopUpShareRating();

    void shareRating();
    void userShareRating();
    void dontRateApp();
};
