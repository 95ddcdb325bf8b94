#pragma once
// What the Android side's native calls reach once the game runs: the world
// map and the play screen behind NativeTargets' screen calls, the rating
// popup's remote switches, and the values the world map asks about. The
// online and social parts install their own handlers when they exist.

class NativeWiring {
public:
    // Installs every handler (again: nothing changes). GameApp calls it at
    // launch.
    static void install();
};
