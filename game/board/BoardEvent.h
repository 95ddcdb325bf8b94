#pragma once
// What a board reports while it plays: every sound, floating message and
// award of points, what an enemy, a bomb or an effect did, and the pieces
// it destroyed, made and hit, each with the game time it belongs to. The
// board tells its host at once (the play screen shows it); a board that
// records (Board::recordEvents) also keeps the list, which the simulator
// prints and the golden games compare.

#include <string>

struct BoardEvent {
    enum Kind {
        Sound,         // text: the sound's file
        Message,       // text, size
        Score,         // points at (x, y); big ones stand at the screen centre
        EnemyStep,     // enemy (its kind) from (x, y) to (toX, toY)
        EnemyAte,      // a frog at (x, y) ate the piece at (toX, toY)
        BombExplosion, // at (x, y)
        EffectEnd,     // text: "fire", "crystal", a combination's or booster's name
        Destroyed,     // the piece of kind `enemy` and colour `size` at (x, y) went
        Created,       // a special piece of kind `enemy` was made at (x, y)
        Hit,           // an enemy lost a life, or a wall a layer, at (x, y)
    } kind;
    double t;          // game seconds (since the recorder's origin)
    std::string text;  // sound, message or effect
    int size = 0;      // message size; a destroyed piece's colour
    int points = 0;    // score award
    int x = -1, y = -1;
    bool big = false;
    int toX = -1, toY = -1; // an enemy's step or the piece a frog ate
    int enemy = 0;          // the enemy's kind; a destroyed or made piece's kind
};
