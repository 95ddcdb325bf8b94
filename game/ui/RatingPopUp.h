#pragma once
// Asking for a rating after a won level. Depending on a remote switch the
// game shows its own five-star popup or hands over to the platform's rating
// dialog. One to three stars lead on to the feedback popup, four or five to
// the store-rating popup.
//
// The remote switches keep their defaults until the remote configuration
// installs its source; with the default "Dummy" on, nothing is offered.

#include "game/ui/PopUp.h"

#include <functional>
#include <memory>
#include <string>

class RatingPopUp : public PopUp {
public:
    struct Switches {
        int levelToCallRating = 3;
        bool newRating = true;
        bool dummy = true;
    };
    static constexpr int kTagComment = 9653;
    static constexpr int kTagSubmit = 2356;
    static constexpr int kTagNotNow = 2358;
    static constexpr int kTagText = 2360;
    static constexpr int kRatingZ = 21;
    static constexpr int kFollowUpZ = 20;

    static void setSwitchesSource(std::function<Switches()> source);
    static Switches switches();

    // After a won level: nothing, this popup over `levelLayer` (z 21) or the
    // platform's dialog; the first time, the analytics event and the saved
    // "userSawRatingPopUp". Returns the popup when one was shown.
    static std::shared_ptr<RatingPopUp> offerRating(engine::Node* levelLayer, int level);

    static std::shared_ptr<RatingPopUp> create();
    RatingPopUp();

    void ratingPopUp();
    void selectStar(int star);
    void buttonSubmitChangeState(bool inactive);
    void processSelectedStar();
    void dontRateApp();

    int getSelectedStars() const { return selectedStars_; }
    const std::string& getStarComment() const { return starComment_; }
    // The comment shown for 1-5 stars ("" otherwise).
    static const char* commentFor(int stars);

private:
    int selectedStars_ = -1;
    std::string starComment_;
};
