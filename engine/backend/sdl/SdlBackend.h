#pragma once
// The SDL backend's extras that drawing code needs: the SDL renderer, and
// turning files or pixels into textures of that renderer. Textures made here
// are freed with their texture object, or by the backend when it goes away
// first (the texture object then keeps its size and draws nothing).

#include "engine/render/Image.h"
#include "engine/render/Texture.h"

#include <string>

struct SDL_Renderer;

namespace engine {
class Backend;
// The SDL renderer of `backend`, or null when it is not the SDL backend.
SDL_Renderer* sdlRendererOf(Backend* backend);
// Whether there is a display to open a window on (X11 or Wayland), or a
// video driver named in SDL_VIDEODRIVER.
bool sdlHasDisplay();
// The usable size of the main display in pixels; false when SDL's video
// cannot start.
bool sdlUsableDisplaySize(int& width, int& height);
// Puts a press (down) or release of the left mouse button at pixel (x, y)
// of the window into SDL's event queue, as the window system would; false
// when SDL's events are not running. For scripted input (tests).
bool sdlQueueMouseButton(bool down, int x, int y);
// A texture of `backend`'s renderer from a picture file, decoded when it is
// first drawn; null when the backend is not SDL's or the file is not a
// readable picture.
TexturePtr sdlLoadTexture(Backend* backend, const std::string& path, const std::string& name);
// The same from RGBA pixels.
TexturePtr sdlCreateTexture(Backend* backend, const Image& pixels, const std::string& name);
} // namespace engine
