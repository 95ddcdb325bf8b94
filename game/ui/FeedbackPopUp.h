#pragma once
// After a low rating: what can we do better? An e-mail to the makers, or
// no thanks.

#include "game/ui/PopUp.h"

#include <memory>

class FeedbackPopUp : public PopUp {
public:
    static constexpr int kTagSend = 2370;
    static constexpr int kTagNoThanks = 2372;

    static std::shared_ptr<FeedbackPopUp> create();
    FeedbackPopUp();

    void initPopUp();
    void sendFeedback();
    void close();
};
