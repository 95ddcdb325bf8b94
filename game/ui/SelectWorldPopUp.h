#pragma once
// The world selection: a banner per world on a scrolling scroll, the
// current world's name in gold, a world not open yet greyed with "Locked"
// (a tap says why). Choosing another world opens its map.

#include "game/ui/PopUp.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class MenuItem;
}
class MenuPanel;

class SelectWorldPopUp : public PopUp {
public:
    static constexpr int kTagWorldLocked = 12;
    static constexpr int kTagNameBanner = 300; // + world: the name banner on its button
    static constexpr int kTagLockedLabel = 310; // + world
    static constexpr float kRowHeight = 233;   // times sizeM

    static std::shared_ptr<SelectWorldPopUp> create();
    SelectWorldPopUp();

    void initPopUp();
    void addWorld(const std::string& bannerName, const std::string& worldName);
    void worldSelected(engine::Node* sender);
    void lockedWorldSelected();
    bool isLockedWorldPopUpOpen() const;

    int getWorldsAdded() const { return worlds_; }
    MenuPanel* getPanel() const { return panel_.get(); }
    engine::MenuItem* getWorldButton(int world) const;

private:
    bool scrolling() const;

    int worlds_ = 0;
    std::shared_ptr<MenuPanel> panel_;
    std::vector<engine::MenuItem*> buttons_;
    std::weak_ptr<PopUp> lockedPopUp_;
};
