// The board's clock in the game: each call is a delay-then-call action on
// a node of the clock's own, so the board's timing follows the engine's
// clock exactly (real frames or fast-forward).

#include "game/board/BoardClock.h"

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"

namespace {

class EngineBoardClock : public BoardClock {
public:
    EngineBoardClock() : node_(engine::Node::create()) { node_->markRunning(true); }
    ~EngineBoardClock() override { cancelAll(); }

    void after(double seconds, std::function<void()> fn) override {
        node_->runAction(
            engine::Sequence::of(engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(fn))));
    }
    void once(const std::string& key, double seconds, std::function<void()> fn) override {
        node_->scheduleOnce([fn = std::move(fn)](float) { fn(); }, seconds, key);
    }
    void cancel(const std::string& key) override { node_->unschedule(key); }
    bool pending(const std::string& key) const override { return node_->isScheduled(key); }
    void cancelAll() override {
        node_->stopAllActions();
        node_->unscheduleAllCallbacks();
    }
    double now() const override { return engine::Director::getInstance().getScheduler().now(); }

private:
    engine::NodePtr node_;
};

} // namespace

std::unique_ptr<BoardClock> makeEngineBoardClock() { return std::make_unique<EngineBoardClock>(); }
