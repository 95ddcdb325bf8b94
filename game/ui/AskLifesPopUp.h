#pragma once
// "Ask for Lives!": every friend on a line with a tick (all ticked at
// first), two to a row, 500 to a page with arrows between pages; "Check
// All" / "Uncheck All" and "Send", which asks the ticked friends on every
// page through the social network, once per opening (until the social
// network is done with it); the press is answered with a notice naming how
// many friends were asked, and Send rests greyed meanwhile.

#include "game/social/FBFriend.h"
#include "game/ui/PopUp.h"

#include <memory>
#include <string>
#include <vector>

class AskLifesPopUp : public PopUp {
public:
    static constexpr int kTagSend = 9471;
    static constexpr int kTagCheckAll = 9821;
    static constexpr int kTagCheckAllLabel = 9822;
    static constexpr int kTagPrevious = -10;
    static constexpr int kTagNext = 10;
    static constexpr int kTagLinesMenu = 9470;
    static constexpr int kPageSize = 500;
    static constexpr int kLinesAtOnce = 10;
    static constexpr float kRowHeight = 83.4f; // x sizeM

    // One friend's line.
    struct FBButton {
        std::string friendId;
        bool selected = true;
    };

    static std::shared_ptr<AskLifesPopUp> create();
    AskLifesPopUp();

    void initPopUp();
    void sendAskLifesRequest();
    void checkAll();
    void facebookFriendSelected(int index);
    // -1 one page back, +1 one forward.
    void askFriendsNextOrBack(int direction);
    void reactiveNextBackButton() { pageChangePending_ = false; }
    // The social network is done with the ask: Send works again.
    void reactiveSendButton();
    // The notice after Send: "Asked 3 friends for lives!".
    static std::string sentText(int friends);

    int page() const { return page_; }
    int pageCount() const;
    int linesBuilt() const { return linesBuilt_; }
    const std::vector<FBButton>& buttons() const { return buttons_; }
    bool isSendActive() const;
    bool allSelected() const;

private:
    void showPage(int page);
    void buildLine(int index);
    void refreshButtons();
    float contentHeight(int lines) const;

    std::vector<FBFriendPtr> friends_;
    std::vector<FBButton> buttons_;
    int page_ = 0, linesBuilt_ = 0;
    bool pageChangePending_ = false, sendDone_ = false;
};
