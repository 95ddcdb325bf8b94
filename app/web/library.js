// Functions of emscripten's own library that SDL2's browser code calls by
// name (its sound and its callbacks) and so must be in the page.
mergeInto(LibraryManager.library, {
  nocturna_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  nocturna_keep_sdl_helpers: function () {},
});
