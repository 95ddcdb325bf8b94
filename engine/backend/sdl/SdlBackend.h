#pragma once
// The SDL backend's extras that drawing code needs: the SDL renderer, for
// turning decoded images into textures.

struct SDL_Renderer;

namespace engine {
class Backend;
// The SDL renderer of `backend`, or null when it is not the SDL backend.
SDL_Renderer* sdlRendererOf(Backend* backend);
} // namespace engine
