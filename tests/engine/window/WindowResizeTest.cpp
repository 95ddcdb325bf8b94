// A real X window (a private Xvfb) resized under the game's feet: made
// larger, smaller, dragged through several sizes, maximised, full screen,
// with the GL renderer (Mesa in software, which shows frames by copying a
// box of its back buffer) and with SDL's software renderer. After each
// resize the window never dies and shows exactly what a window opened at
// the new size shows, pixel for pixel, as read back from the X server.

#include "engine/graphics/GraphicsSupport.h"

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/graphics/Sprite.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// SDL's X11 video asks the session bus (screen saver, input methods) once
// per process through libdbus, which keeps a little for good; it is the
// system library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace gfxtest {
namespace {

constexpr int kScreenW = 1920, kScreenH = 1080;

// A virtual X screen of our own; gone with the object.
class PrivateX {
public:
    PrivateX() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        ssize_t got = 0, n = 0;
        while (got < static_cast<ssize_t>(sizeof buf) - 1 && (n = read(fds[0], buf + got, sizeof buf - 1 - got)) > 0) {
            got += n;
            if (std::strchr(buf, '\n')) break;
        }
        close(fds[0]);
        if (got > 0) name_ = ":" + std::string(buf, std::strcspn(buf, "\n"));
    }
    ~PrivateX() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

enum class Step { Resize, Maximise, FullScreen };
struct Move {
    Step step;
    int w = 0, h = 0;
    bool settle = true; // let the game see this size before the next move
};

struct Case {
    std::string name;
    const char* renderer; // SDL_RENDER_DRIVER
    int w, h;             // the size the window opens at
    std::vector<Move> moves;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class WindowResizeTest : public GraphicsTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // The cases share one screen for the program; SDL's video, if an
        // offscreen test started it, starts again on that screen.
        static bool videoOnScreen = false;
        if (!videoOnScreen && SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoOnScreen = true;
        ASSERT_FALSE(x().name().empty()) << "Xvfb did not start (it is in scripts/apt-packages.txt)";
        ::setenv("DISPLAY", x().name().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_RENDER_DRIVER", GetParam().renderer, 1);
        display_ = XOpenDisplay(x().name().c_str());
        ASSERT_NE(display_, nullptr);
        // A scene laid out in world points, with its top row following the
        // visible height: a picture over the whole design, a strip along the
        // bottom (the game's buttons) and one along the top.
        writePicture(path("sky.png"), 64, 64, [](int x, int y) {
            return Color4B(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 120, 255);
        });
        writeSolid(path("strip.png"), 16, 4, {230, 160, 40, 255});
        writeSolid(path("dot.png"), 8, 8, {255, 255, 255, 255});
    }
    void TearDown() override {
        GraphicsTest::TearDown(); // the window goes with its backend
        // SDL's video stays up on this screen, as the game's does.
        if (display_) XCloseDisplay(display_);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::unsetenv("SDL_RENDER_DRIVER");
    }

    // Opens a window of w x h with the scene; the dot ends at its last place.
    void open(int w, int h, bool dotMoves) {
        Director& d = Director::getInstance();
        BackendConfig c;
        c.width = w;
        c.height = h;
        c.steppedClock = true;
        std::string error;
        auto b = createSdlBackend(c, error);
        ASSERT_TRUE(b) << error;
        d.setBackend(std::move(b));
        d.setDesignResolutionSize(360, 640);
        scene_ = Scene::create();
        auto sky = Sprite::create("sky.png");
        sky->setAnchorPoint({0, 0});
        sky->setScaleX(360 / 64.0f);
        sky->setScaleY(1400 / 64.0f);
        scene_->addChild(sky, -1);
        auto bottom = Sprite::create("strip.png");
        bottom->setAnchorPoint({0, 0});
        bottom->setScaleX(360 / 16.0f);
        bottom->setScaleY(10);
        scene_->addChild(bottom);
        auto top = Sprite::create("strip.png");
        top->setAnchorPoint({0, 1});
        top->setScaleX(360 / 16.0f);
        top->setScaleY(6);
        scene_->addChild(top);
        auto dot = Sprite::create("dot.png");
        dot->setScale(2);
        dot->setPosition({100, 300});
        scene_->addChild(dot);
        // The top strip keeps to the top of what shows.
        scene_->schedule([top](float) { top->setPosition({0, Director::getInstance().getVisibleSize().height}); },
                         0, "top");
        d.runWithScene(scene_);
        run(5);
        if (dotMoves) {
            // Small changes: frames that redraw only a box of the window.
            for (float x : {140.0f, 180.0f, 220.0f}) {
                dot->setPosition({x, 300});
                run(3);
            }
        } else {
            dot->setPosition({220, 300});
            run(5);
        }
    }
    void run(int frames) { Director::getInstance().mainLoop(frames); }
    SDL_Window* sdlWindow() const {
        return SDL_RenderGetWindow(sdlRendererOf(Director::getInstance().getBackend()));
    }
    Window xWindow() const {
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (!SDL_GetWindowWMInfo(sdlWindow(), &wm) || wm.subsystem != SDL_SYSWM_X11) return 0;
        return wm.info.x11.window;
    }
    // Frames run until the game has taken the window's size (at most 3 s).
    bool settle(int w, int h) {
        for (int i = 0; i < 300; ++i) {
            run(1);
            const Size s = Director::getInstance().getBackend()->frameSize();
            if (static_cast<int>(s.width) == w && static_cast<int>(s.height) == h) {
                run(3);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // What the X server shows in the window, row by row (RGB).
    std::vector<uint32_t> shown(int& w, int& h) {
        XSync(display_, False);
        XWindowAttributes a{};
        XGetWindowAttributes(display_, xWindow(), &a);
        w = a.width;
        h = a.height;
        std::vector<uint32_t> px;
        XImage* img = XGetImage(display_, xWindow(), 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!img) return px;
        px.reserve(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px.push_back(static_cast<uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF));
        XDestroyImage(img);
        return px;
    }
    void savePicture(const std::vector<uint32_t>& px, int w, int h, const std::string& file) {
        Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = px[static_cast<size_t>(y) * w + x];
                uint8_t* p = img.at(x, y);
                p[0] = (c >> 16) & 255, p[1] = (c >> 8) & 255, p[2] = c & 255, p[3] = 255;
            }
        savePng(file, img);
    }

    // Gone when the program ends (after SDL's last use of it).
    static PrivateX& x() {
        static PrivateX screen;
        return screen;
    }
    Display* display_ = nullptr;
};

TEST_P(WindowResizeTest, ShowsWhatAWindowOpenedAtTheNewSizeShows) {
    const Case& c = GetParam();
    open(c.w, c.h, true);
    Window win = xWindow();
    ASSERT_NE(win, 0u);
    for (const Move& m : c.moves) {
        switch (m.step) {
        case Step::Resize:
            XResizeWindow(display_, win, static_cast<unsigned>(m.w), static_cast<unsigned>(m.h));
            break;
        case Step::Maximise: // what a window manager does for it
            XMoveResizeWindow(display_, win, 0, 0, kScreenW, kScreenH);
            break;
        case Step::FullScreen:
            // SDL asks the window manager; there is none, so the test does
            // what one does: the window covers the screen.
            SDL_SetWindowFullscreen(sdlWindow(), SDL_WINDOW_FULLSCREEN_DESKTOP);
            run(1);
            XMoveResizeWindow(display_, win, 0, 0, kScreenW, kScreenH);
            break;
        }
        XSync(display_, False);
        if (!m.settle) {
            run(1); // a frame drawn while the window is still changing
            continue;
        }
        const bool whole = m.step != Step::Resize;
        const int w = whole ? kScreenW : m.w, h = whole ? kScreenH : m.h;
        ASSERT_TRUE(settle(w, h)) << "the game never saw the window at " << w << "x" << h;
    }
    int w = 0, h = 0;
    const std::vector<uint32_t> resized = shown(w, h);
    ASSERT_FALSE(resized.empty());
    const Size frame = Director::getInstance().getBackend()->frameSize();
    EXPECT_EQ(static_cast<int>(frame.width), w);
    EXPECT_EQ(static_cast<int>(frame.height), h);

    Director::getInstance().setBackend(nullptr);
    open(w, h, false);
    int fw = 0, fh = 0;
    const std::vector<uint32_t> fresh = shown(fw, fh);
    ASSERT_EQ(fw, w);
    ASSERT_EQ(fh, h);
    size_t differ = 0;
    int firstX = -1, firstY = -1;
    for (size_t i = 0; i < fresh.size(); ++i)
        if (fresh[i] != resized[i]) {
            if (differ++ == 0) firstX = static_cast<int>(i % w), firstY = static_cast<int>(i / w);
        }
    if (differ > 0) {
        savePicture(resized, w, h, path("resized.png"));
        savePicture(fresh, w, h, path("fresh.png"));
        if (const char* keep = std::getenv("NOCTURNA_KEEP_SHOTS")) {
            savePicture(resized, w, h, std::string(keep) + "/" + c.name + "-resized.png");
            savePicture(fresh, w, h, std::string(keep) + "/" + c.name + "-fresh.png");
        }
    }
    EXPECT_EQ(differ, 0u) << "first differing pixel at (" << firstX << ", " << firstY << ") of " << w << "x" << h;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const char* r : {"opengl", "software"}) {
        const std::string p = std::string(r) == "opengl" ? "Gl" : "Software";
        auto add = [&](const char* what, int w, int h, std::vector<Move> moves) {
            out.push_back({p + what, r, w, h, std::move(moves)});
        };
        add("Grow", 1000, 700, {{Step::Resize, 1100, 760}});
        add("Shrink", 1280, 720, {{Step::Resize, 1000, 700}});
        add("TallerThanWide", 540, 960, {{Step::Resize, 720, 1000}, {Step::Resize, 480, 900}});
        add("DraggedThroughSizes", 1000, 700,
            {{Step::Resize, 1040, 720, false}, {Step::Resize, 1100, 760, false}, {Step::Resize, 900, 650, false},
             {Step::Resize, 960, 680}});
        add("Maximised", 1000, 700, {{Step::Maximise}});
        add("FullScreen", 720, 1000, {{Step::FullScreen}});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowResizeTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& p) { return p.param.name; });

} // namespace
} // namespace gfxtest
