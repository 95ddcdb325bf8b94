// What the browser's C library lacks and the desktop's code may ask for.

#include <spawn.h>

#include <cerrno>

// A page cannot start programs (the desktop opens the mail program this
// way); the caller then tells the player where to write instead.
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const*, char* const*) {
    return ENOSYS;
}
