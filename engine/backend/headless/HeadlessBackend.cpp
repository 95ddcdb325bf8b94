// The headless backend: no window, no drawing, no input of its own. The
// game runs at full speed on it for tests, tools and bots.

#include "engine/backend/Backend.h"
#include "engine/render/Renderer.h"

#include <chrono>
#include <thread>

namespace engine {

namespace {
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(const BackendConfig& c) : size_(static_cast<float>(c.width), static_cast<float>(c.height)) {}
    bool isHeadless() const override { return true; }
    Renderer& renderer() override { return renderer_; }
    Size frameSize() const override { return size_; }
    void pollEvents(InputSink&) override {}
    void present() override {}
    bool saveScreenshot(const std::string&) override { return false; }
    double seconds() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void sleepSeconds(double) override {}

private:
    Size size_;
    NullRenderer renderer_;
};
} // namespace

std::unique_ptr<Backend> createHeadlessBackend(const BackendConfig& config) {
    return std::make_unique<HeadlessBackend>(config);
}

} // namespace engine
