// The floor that the desktop benchmark measures the game against: a bare SDL
// program that opens a 720x1280 window, draws one 512x512 PNG and presents
// once, then ends. It prints the same "nocturna-timing" lines as the game's
// --timings, so the benchmark reads both alike.
//
//   bare_sdl PICTURE.png        the floor itself
//   bare_sdl --make PICTURE.png writes the 512x512 picture it draws
//
// SDL_RENDER_DRIVER picks the renderer as it does for the game; with the
// software renderer the window's plain framebuffer shows the frame, as the
// game does it (SDL would otherwise show it through a GL texture).

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long procKb(const char* file, const char* key) {
    FILE* f = std::fopen(file, "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, n) == 0) {
            kb = std::strtol(line + n, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

void timing(const char* what, long long value) { std::fprintf(stderr, "nocturna-timing %s %lld\n", what, value); }

// A picture with colour and transparency in it, so that decoding it and
// drawing it do the work a game's picture does.
int makePicture(const char* path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return 1;
    for (int y = 0; y < 512; ++y) {
        auto* row = reinterpret_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < 512; ++x) {
            const int dx = x - 256, dy = y - 256;
            row[x * 4 + 0] = static_cast<Uint8>(x / 2);
            row[x * 4 + 1] = static_cast<Uint8>(y / 2);
            row[x * 4 + 2] = static_cast<Uint8>((x ^ y) & 0xff);
            row[x * 4 + 3] = dx * dx + dy * dy < 250 * 250 ? 255 : 0;
        }
    }
    const int rc = IMG_SavePNG(s, path) == 0 ? 0 : 1;
    SDL_FreeSurface(s);
    if (rc) std::fprintf(stderr, "bare_sdl: cannot write %s: %s\n", path, IMG_GetError());
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) return makePicture(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_sdl PICTURE.png | bare_sdl --make PICTURE.png\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 1280, SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    timing("window", monotonicNs());
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (named && SDL_strcasecmp(named, "software") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* picture = IMG_Load(argv[1]);
    if (!picture) {
        std::fprintf(stderr, "bare_sdl: %s\n", IMG_GetError());
        return 1;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_FreeSurface(picture);
    if (!texture) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect at{104, 384, 512, 512};
    SDL_RenderCopy(renderer, texture, nullptr, &at);
    SDL_RenderPresent(renderer);
    timing("first-frame", monotonicNs());
    timing("end", monotonicNs());
    timing("presented", 1);
    timing("rss-kb", procKb("/proc/self/status", "VmRSS:"));
    timing("pss-kb", procKb("/proc/self/smaps_rollup", "Pss:"));
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
