#pragma once
// The inbox: one row per friend's request (the friend's photo, what they
// ask or give, a tick), "Check All" and "Accept". Accepted gifts become
// lives and boosters at once; accepted asks open the social network's give
// dialog for those friends.

#include "game/ui/PopUp.h"

#include <memory>
#include <vector>

namespace engine {
class MenuItemToggle;
}

class MailPopUp : public PopUp {
public:
    static constexpr int kTagAccept = 9471;
    static constexpr int kTagCheckAll = 9821;
    static constexpr int kTagRowsMenu = 9470;
    static constexpr int kTagMarkBase = 9000;  // + row: the tick's picture
    static constexpr float kRowHeight = 145.95f; // x sizeM

    static std::shared_ptr<MailPopUp> create();
    MailPopUp();

    void initPopUp();
    void buildMailPopUp(int count);
    void selectRequest(int row);
    void selectAllRequests();
    void processSelectedRequest();

    int rowCount() const { return rows_; }
    bool isAcceptActive() const { return acceptActive_; }
    bool allSelected() const { return allSelected_; }

private:
    void setAcceptActive(bool on);
    void showMark(int row, bool selected);
    bool anySelected() const;
    float contentHeight(int rows) const;

    int rows_ = 0;
    bool acceptActive_ = false, allSelected_ = false;
    std::vector<engine::MenuItemToggle*> toggles_;
    std::vector<engine::Sprite*> plusMarks_, selectedMarks_;
};
