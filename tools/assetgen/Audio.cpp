/*
 * Turns a recipe name into sound samples and encodes samples as an Ogg Vorbis file. synthesise
 * looks the name up among the songs first and the effects second. A song is laid out bar by bar by
 * its band, gets its melody from its voice, and is cut to a seamless stereo loop. An effect is
 * drawn by one function from layers placed at times in seconds, then finished and mixed down to
 * mono. writeOgg takes the resulting Pcm and replaces the target only after the encoded file has
 * been closed.
 */
#include "Audio.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>

#include "Synth.h"

namespace assetgen {

using namespace synth;

namespace {

// Goes by way of the MIDI number. Code that transposes works on that number instead, where adding
// 12 means one octave up.
double hz(const char* note) { return midiHz(noteNumber(note)); }

// ------------------------------------------------------------------ effects
// Every effect is short, starts at once and ends in silence; a light room
// reverb puts them all in the same haunted hall.
using Effect = std::function<void(Buffer&)>;

// n must lie between 1 and 8: the two opening bells read scale[n - 1] and scale[n], and the table
// ends at index 8. Step 1 plays A5 then C6, step 8 plays D7 then E7.
void comboChime(Buffer& b, int n) {
  // A rising chime: each combo step climbs the A minor pentatonic.
  static const char* scale[] = {"A5", "C6", "D6", "E6", "G6", "A6", "C7", "D7", "E7"};
  double g = 0.5;
  bell(b, 0, hz(scale[n - 1]), 0.9, g, -0.2, 0.6 + 0.05 * n);
  bell(b, 0.07, hz(scale[n]), 1.1, g * 0.9, 0.2, 0.6 + 0.05 * n);
  // From step 4 a third bell goes one note higher. At step 8 that would be index 9, past the
  // table, so it stays on E7.
  if (n >= 4) bell(b, 0.14, hz(scale[n + 1 > 8 ? 8 : n + 1]) , 1.2, g * 0.7, 0, 0.9);
  // The top two steps add six quick bells, 0.04 s apart, from E7 up to 1.3 times its pitch, on
  // alternating sides.
  if (n >= 7) for (int k = 0; k < 6; ++k) bell(b, 0.2 + k * 0.04, hz(scale[8]) * (1 + 0.06 * k), 0.5, 0.15, (k % 2) ? 0.5 : -0.5);
}

// Note i starts at t + i * step, so with a start of 0.15 and a step of 0.07 three notes fall at
// 0.15, 0.22 and 0.29 s. The notes last longer than the step in the recipes here, so they ring
// into a chord.
void arpeggio(Buffer& b, double t, const std::vector<const char*>& notes, double step, double amp,
              double dur = 1.0) {
  for (size_t i = 0; i < notes.size(); ++i)
    bell(b, t + i * step, hz(notes[i]), dur, amp, (i % 2 ? 0.25 : -0.25), 0.8);
}

// Scatters count short bells at random over dur seconds and between lo and hi Hz. Each draw lies
// in -1 to 1, and (draw + 1) * 0.5 brings it to 0 to 1.
void sparkles(Buffer& b, double t, double dur, int count, double amp, unsigned seed, double lo = 2000,
              double hi = 6000) {
  Noise nz(seed);
  for (int k = 0; k < count; ++k) {
    double when = t + dur * (nz.next() + 1) * 0.5;
    double f = lo + (hi - lo) * (nz.next() + 1) * 0.5;
    // The level of a sparkle varies between half of amp and all of it.
    bell(b, when, f, 0.35, amp * (0.5 + 0.5 * (nz.next() + 1) * 0.5), nz.next() * 0.8, 0.3);
  }
}

void croak(Buffer& b, double t, double base, double dur, double amp) {
  // A frog's croak: a buzzy pulse whose loudness flutters.
  size_t s0 = static_cast<size_t>(t * kRate), n = static_cast<size_t>(dur * kRate);
  double ph = 0;
  Svf f;
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate, u = x / dur;
    // The pitch swells a little and then sags: for a base of 150 Hz it peaks near 157 about a
    // third of the way through and ends at 135.
    double hzNow = base * (1 + 0.25 * u - 0.35 * u * u);
    // The phase is summed step by step, in cycles, so that the wave stays unbroken while the pitch
    // moves; the next line keeps it within 0 to 1.
    ph += hzNow / kRate;
    ph -= std::floor(ph);
    // High for a quarter of the cycle and low for the rest. The -0.33 balances the two parts, so
    // the pulse averages close to zero.
    double src = ph < 0.25 ? 1 : -0.33;
    double lo, bp, hi;
    f.step(src, 900, 3, lo, bp, hi);
    // The loudness swings between 0.2 and 1.0, 32 times a second.
    double flutter = 0.6 + 0.4 * std::sin(6.283 * 32 * x);
    // Half a sine over the whole length: it starts and ends at zero, so the croak neither clicks
    // in nor out.
    double e = std::sin(3.14159 * u);
    b.add(s0 + i, amp * e * flutter * (bp * 0.8 + lo * 0.3));
  }
}

void honk(Buffer& b, double t, double base, double dur, double amp) {
  // A penguin's "wak": a reedy saw through a vowel-like band-pass.
  size_t s0 = static_cast<size_t>(t * kRate), n = static_cast<size_t>(dur * kRate);
  double ph = 0;
  Svf f1, f2;
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate, u = x / dur;
    // The pitch drops evenly, from 437 to 323 Hz for a base of 380.
    double hzNow = base * (1.15 - 0.3 * u);
    ph += hzNow / kRate;
    ph -= std::floor(ph);
    double src = 2 * ph - 1, lo, b1, b2, hi;
    // This filter slides from 700 to 1200 Hz during the call while the second stays at 1300; the
    // shifting gap between them gives the vowel.
    f1.step(src, 700 + 500 * u, 5, lo, b1, hi);
    f2.step(src, 1300, 6, lo, b2, hi);
    // Full level after 10 ms, then a decay to about 5 % at the end.
    double e = std::min(1.0, x / 0.01) * std::exp(-3 * u);
    b.add(s0 + i, amp * e * (b1 + 0.6 * b2));
  }
}

// f0 and f1 are the first and last pitch in Hz and must be above zero, because the glide works
// with their ratio.
void squeak(Buffer& b, double t, double f0, double f1, double dur, double amp) {
  size_t s0 = static_cast<size_t>(t * kRate), n = static_cast<size_t>(dur * kRate);
  double ph = 0;
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate, u = x / dur;
    // The glide moves by equal ratios, so halfway from 1300 to 1900 Hz it stands near 1572. A 3 %
    // tremble at 38 times a second lies on top.
    double f = f0 * std::pow(f1 / f0, u) * (1 + 0.03 * std::sin(6.283 * 38 * x));
    // Here the phase is in radians, not in cycles as in croak, and is handed straight to sin.
    ph += 6.283185 * f / kRate;
    b.add(s0 + i, amp * std::sin(3.14159 * u) * (std::sin(ph) + 0.2 * std::sin(2 * ph)));
  }
}

void wings(Buffer& b, double t, double dur, double rate, double amp, unsigned seed) {
  Noise nz(seed);
  OnePole lp;
  lp.setCutoff(900);
  size_t s0 = static_cast<size_t>(t * kRate), n = static_cast<size_t>(dur * kRate);
  for (size_t i = 0; i < n; ++i) {
    double x = i / kRate;
    // Only the rising half of the sine counts, and cubing narrows it to a short puff, one per
    // flap. At a rate of 11 over 1.4 s that makes about fifteen flaps.
    double flap = std::pow(std::max(0.0, std::sin(6.283 * rate * x)), 3);
    double e = std::sin(3.14159 * x / dur);
    // Low-passed noise supplies the air, shaped by the flap and by a half-sine over the whole
    // call, while the sound sways slowly from side to side.
    b.add(s0 + i, amp * e * flap * lp.lp(nz.next()) * 3, std::sin(6.283 * 0.7 * x) * 0.6);
  }
}

void bubbles(Buffer& b, double t, double dur, int count, double amp, unsigned seed) {
  Noise nz(seed);
  for (int k = 0; k < count; ++k) {
    // The bubbles are spread evenly, with up to 0.02 s of jitter: six in 0.35 s come about 0.06 s
    // apart. Each starts between 350 and 850 Hz and rises to 2.2 times that.
    double when = t + dur * k / count + 0.02 * nz.next();
    double f = 350 + 500 * (nz.next() + 1) * 0.5;
    chirp(b, when, f, f * 2.2, 0.07, amp, 0.004, nz.next() * 0.5);
  }
}

// The table is built on the first call and kept. Recipes draw without reverb and set only the
// balance between their own layers, since synthesise adds the room and the final level afterwards.
const std::map<std::string, Effect>& effects() {
  static const std::map<std::string, Effect> table = {
      {"click", [](Buffer& b) {
         chirp(b, 0, 1400, 700, 0.05, 0.6, 0.001);
         tick(b, 0, 2600, 0.25);
       }},
      {"popin", [](Buffer& b) {
         chirp(b, 0, 260, 880, 0.14, 0.6, 0.004, 0, 0.15);
         bell(b, 0.08, hz("E6"), 0.5, 0.25, 0.3, 0.5);
       }},
      {"popout", [](Buffer& b) {
         chirp(b, 0, 820, 240, 0.16, 0.55, 0.004, 0, 0.15);
         whoosh(b, 0, 3000, 800, 0.18, 0.25, 1.2, 3);
       }},
      {"swipe", [](Buffer& b) { whoosh(b, 0, 500, 3200, 0.22, 0.9, 1.6, 5); }},
      {"land", [](Buffer& b) {
         chirp(b, 0, 240, 120, 0.09, 0.7, 0.002);
         burst(b, 0, 0.05, 0.2, 1500, 9, 5);
       }},
      {"combo1", [](Buffer& b) { comboChime(b, 1); }},
      {"combo2", [](Buffer& b) { comboChime(b, 2); }},
      {"combo3", [](Buffer& b) { comboChime(b, 3); }},
      {"combo4", [](Buffer& b) { comboChime(b, 4); }},
      {"combo5", [](Buffer& b) { comboChime(b, 5); }},
      {"combo6", [](Buffer& b) { comboChime(b, 6); }},
      {"combo7", [](Buffer& b) { comboChime(b, 7); }},
      {"combo8", [](Buffer& b) { comboChime(b, 8); }},
      {"firecreate", [](Buffer& b) {
         whoosh(b, 0, 300, 2500, 0.5, 0.7, 0.9, 11);
         crackle(b, 0.05, 0.6, 60, 0.35, 12);
         arpeggio(b, 0.15, {"A5", "C6", "E6"}, 0.07, 0.3);
       }},
      {"crystalcreate", [](Buffer& b) {
         sparkles(b, 0, 0.5, 16, 0.2, 21, 2500, 7000);
         bell(b, 0, hz("E6"), 1.4, 0.35, -0.2, 1.2);
         bell(b, 0.05, hz("B6"), 1.4, 0.3, 0.2, 1.2);
       }},
      {"bookcreate", [](Buffer& b) {
         for (int k = 0; k < 6; ++k) burst(b, k * 0.04, 0.05, 0.25, 2500, 30 + k, 5);
         arpeggio(b, 0.15, {"D5", "F5", "A5", "D6"}, 0.08, 0.35, 1.3);
         pad(b, 0.1, hz("D4"), 0.6, 0.2, 0, 1200);
       }},
      {"fire", [](Buffer& b) {
         whoosh(b, 0, 200, 1800, 0.6, 0.9, 0.8, 41);
         crackle(b, 0, 0.8, 90, 0.4, 42);
         burst(b, 0, 0.4, 0.3, 400, 43, 5);
       }},
      {"crystal", [](Buffer& b) {
         burst(b, 0, 0.5, 0.6, 5000, 51, 8);
         sparkles(b, 0.01, 0.35, 14, 0.25, 52, 3000, 8000);
         kick(b, 0, 0.5, 120, 50, 0.3);
       }},
      {"crystal2", [](Buffer& b) {
         kick(b, 0, 0.8, 110, 38, 0.6);
         burst(b, 0, 0.8, 0.5, 1500, 61, 6);
         sparkles(b, 0.05, 0.6, 12, 0.2, 62, 2000, 6000);
       }},
      {"flamingcross", [](Buffer& b) {
         whoosh(b, 0, 200, 2600, 0.7, 0.9, 0.8, 71);
         whoosh(b, 0.25, 300, 3000, 0.7, 0.8, 0.8, 72);
         crackle(b, 0, 1.2, 110, 0.4, 73);
         arpeggio(b, 0.3, {"A4", "C5", "E5", "A5"}, 0.06, 0.3, 1.5);
       }},
      {"firecrystal", [](Buffer& b) {
         whoosh(b, 0, 150, 3000, 1.2, 0.8, 0.7, 81);
         crackle(b, 0.1, 1.3, 90, 0.35, 82);
         sparkles(b, 0.4, 1.0, 24, 0.2, 83, 2500, 7500);
         kick(b, 1.0, 0.8, 120, 40, 0.6);
       }},
      {"rolling", [](Buffer& b) {
         // The rumble gets a buffer of its own so that the wobble below shapes it alone and not
         // the whoosh and chirp that join it in b.
         Buffer r(3);
         burst(r, 0, 3.0, 1.0, 220, 91, 1.5);
         for (size_t i = 0; i < r.size(); ++i) {
           double x = i / kRate;
           // The level swings between 0.2 and 1.0, seven times a second. Only the left side is
           // shaped, and only that side is copied into b.
           r.l[i] *= static_cast<float>(0.6 + 0.4 * std::sin(6.283 * 7 * x));
         }
         for (size_t i = 0; i < r.size(); ++i) b.add(i, r.l[i]);
         whoosh(b, 0, 150, 600, 3.0, 0.4, 0.8, 92);
         chirp(b, 0, 90, 60, 3.0, 0.3, 0.3);
       }},
      {"blackhole", [](Buffer& b) {
         size_t n = static_cast<size_t>(3.2 * kRate);
         double ph = 0;
         for (size_t i = 0; i < n; ++i) {
           double x = i / kRate, u = x / 3.2;
           // The pitch falls from 700 to 60 Hz by equal ratios, passing about 205 halfway, with a
           // wobble of up to 8 % that quickens as it sinks.
           double f = 700 * std::pow(60.0 / 700, u) * (1 + 0.08 * std::sin(6.283 * (3 + 9 * u) * x));
           ph += 6.283 * f / kRate;
           // Fades in over 0.2 s and then sinks to silence exactly at the end, 3.2 s.
           double e = std::min(1.0, x / 0.2) * (1 - u);
           // The second tone runs at 1.5 times the phase, a fifth above the first, and follows its
           // fall.
           b.add(i, 0.5 * e * (std::sin(ph) + 0.3 * std::sin(1.5 * ph)), std::sin(6.283 * 1.3 * x) * 0.7);
         }
         whoosh(b, 0, 4000, 150, 3.2, 0.5, 1.2, 101);
       }},
      {"thunders", [](Buffer& b) {
         burst(b, 0, 0.25, 1.0, 6000, 111, 10);
         burst(b, 0.05, 1.6, 0.9, 260, 112, 4);
         crackle(b, 0, 0.4, 400, 0.3, 113);
       }},
      {"abracadabra", [](Buffer& b) {
         const char* gl[] = {"A4", "C5", "D5", "E5", "G5", "A5", "C6", "D6", "E6", "G6", "A6"};
         // Eleven plucks run up two octaves; the bound must match the length of gl. The last one
         // starts at 0.45 s, just before the closing bell at 0.5.
         for (int k = 0; k < 11; ++k) pluck(b, k * 0.045, hz(gl[k]), 0.9, 0.35, (k % 2) ? 0.3 : -0.3, 0.2);
         bell(b, 0.5, hz("A6"), 1.6, 0.35, 0, 1.0);
         sparkles(b, 0.45, 0.8, 14, 0.15, 121, 3000, 8000);
       }},
      {"event", [](Buffer& b) {
         bell(b, 0, hz("E6"), 0.8, 0.4, -0.2, 0.7);
         bell(b, 0.11, hz("A6"), 1.0, 0.4, 0.2, 0.7);
       }},
      {"collected", [](Buffer& b) {
         bell(b, 0, hz("B6"), 0.5, 0.4, 0, 0.5);
         bell(b, 0.07, hz("E7"), 0.7, 0.4, 0, 0.5);
       }},
      {"potion", [](Buffer& b) {
         bubbles(b, 0, 0.35, 6, 0.35, 131);
         chirp(b, 0.3, 500, 180, 0.25, 0.6, 0.005, 0, 0.2);
         bell(b, 0.45, hz("C6"), 0.8, 0.3, 0, 0.6);
       }},
      {"ice", [](Buffer& b) {
         crackle(b, 0, 0.35, 300, 0.4, 141);
         sparkles(b, 0.02, 0.3, 10, 0.25, 142, 4000, 9000);
         bell(b, 0.05, hz("F#6"), 0.9, 0.3, 0, 1.5);
       }},
      {"web", [](Buffer& b) {
         whoosh(b, 0, 2500, 700, 0.25, 0.6, 3, 151);
         chirp(b, 0, 300, 900, 0.25, 0.3, 0.02);
         squeak(b, 0.22, 600, 500, 0.2, 0.2);
       }},
      {"spiderhit", [](Buffer& b) {
         squeak(b, 0, 1300, 1900, 0.12, 0.6);
         squeak(b, 0.13, 1700, 1200, 0.15, 0.5);
       }},
      {"froghit1", [](Buffer& b) { croak(b, 0, 150, 0.22, 0.9); croak(b, 0.26, 130, 0.2, 0.7); }},
      {"froghit2", [](Buffer& b) { croak(b, 0, 175, 0.3, 0.9); }},
      {"frogswallow", [](Buffer& b) {
         chirp(b, 0, 500, 140, 0.25, 0.8, 0.01, 0, 0.3);
         chirp(b, 0.2, 220, 110, 0.12, 0.6, 0.005);
       }},
      {"penguinhit1", [](Buffer& b) { honk(b, 0, 380, 0.18, 0.8); }},
      {"penguinhit2", [](Buffer& b) { honk(b, 0, 420, 0.12, 0.7); honk(b, 0.16, 360, 0.16, 0.7); }},
      {"bombwarning", [](Buffer& b) {
         // Equal start and end pitches make the chirp a steady beep. The second is a fourth lower,
         // 1320 against 1760 Hz.
         chirp(b, 0, 1760, 1760, 0.09, 0.5, 0.002, 0, 0.4);
         chirp(b, 0.15, 1320, 1320, 0.09, 0.45, 0.002, 0, 0.4);
       }},
      {"bombexplosion", [](Buffer& b) {
         kick(b, 0, 1.0, 160, 32, 1.0);
         burst(b, 0, 2.0, 1.0, 900, 161, 4);
         burst(b, 0, 0.3, 0.6, 6000, 162, 8);
         crackle(b, 0.1, 1.2, 80, 0.3, 163);
       }},
      {"timewarning", [](Buffer& b) {
         // One second of tick-tock that loops seamlessly.
         tick(b, 0, 2100, 0.7, -0.2);
         tick(b, 0.5, 1500, 0.6, 0.2);
         // Brings the buffer to a full second, so the second tick is followed by the same
         // half-second gap as the first. synthesise finishes this recipe on a path of its own.
         b.ensure(static_cast<size_t>(kRate));
       }},
      {"timeup", [](Buffer& b) {
         bell(b, 0, hz("E5"), 1.6, 0.5, 0, 1.0);
         bell(b, 0.35, hz("C5"), 1.8, 0.5, 0, 1.0);
         bell(b, 0.7, hz("A4"), 2.0, 0.5, 0, 1.0);
       }},
      {"wand", [](Buffer& b) {
         const char* up[] = {"E6", "G6", "A6", "B6", "D7", "E7"};
         for (int k = 0; k < 6; ++k) bell(b, k * 0.06, hz(up[k]), 0.7, 0.3, (k % 2) ? 0.4 : -0.4, 0.6);
         sparkles(b, 0.1, 0.8, 20, 0.15, 171, 4000, 9000);
       }},
      {"broom", [](Buffer& b) {
         whoosh(b, 0, 700, 2200, 0.3, 0.8, 1.0, 181, -0.4);
         whoosh(b, 0.3, 2200, 700, 0.3, 0.8, 1.0, 182, 0.4);
       }},
      {"bats", [](Buffer& b) {
         wings(b, 0, 1.4, 11, 0.6, 191);
         squeak(b, 0.2, 3200, 4200, 0.08, 0.3);
         squeak(b, 0.55, 3600, 3000, 0.07, 0.25);
         squeak(b, 0.9, 3000, 4300, 0.08, 0.25);
       }},
      {"spell1", [](Buffer& b) {
         // The three pads make a D minor chord, spread left, right and centre, and the choir
         // enters on the root an octave higher.
         pad(b, 0, hz("D4"), 1.2, 0.25, -0.3, 1800);
         pad(b, 0, hz("F4"), 1.2, 0.2, 0.3, 1800);
         pad(b, 0, hz("A4"), 1.2, 0.2, 0, 1800);
         choir(b, 0.1, hz("D5"), 1.1, 0.5, 0);
         sparkles(b, 0.3, 1.0, 18, 0.15, 201);
       }},
      {"spell2", [](Buffer& b) {
         chirp(b, 0, 2400, 300, 0.35, 0.6, 0.002, 0, 0.3);
         burst(b, 0, 0.25, 0.5, 4000, 211, 8);
         bell(b, 0.05, hz("A5"), 0.6, 0.25, 0, 0.8);
       }},
      {"star1", [](Buffer& b) { bell(b, 0, hz("E6"), 1.2, 0.5, -0.3, 0.8); sparkles(b, 0, 0.3, 6, 0.12, 221); }},
      {"star2", [](Buffer& b) { bell(b, 0, hz("G6"), 1.2, 0.5, 0, 0.8); sparkles(b, 0, 0.3, 8, 0.12, 222); }},
      {"star3", [](Buffer& b) {
         bell(b, 0, hz("B6"), 1.4, 0.5, 0.3, 0.8);
         bell(b, 0.05, hz("E7"), 1.2, 0.3, 0.3, 0.8);
         sparkles(b, 0, 0.5, 12, 0.12, 223);
       }},
      {"highscore", [](Buffer& b) {
         arpeggio(b, 0, {"A5", "C6", "E6", "A6"}, 0.09, 0.35, 1.2);
         arpeggio(b, 0.4, {"C6", "E6", "G6", "C7"}, 0.07, 0.3, 1.4);
         sparkles(b, 0.5, 0.8, 16, 0.12, 231);
       }},
      {"win", [](Buffer& b) {
         // Spooky minor phrase that resolves to the major chord.
         const char* mel[] = {"A4", "C5", "E5", "A5", "G5", "E5", "C#6"};
         // Start times for the notes of mel, pair by pair, so both lists must keep the same
         // length. The last note falls at 1.3 s together with the bass and the three pads of the A
         // major chord.
         const double when[] = {0, 0.18, 0.36, 0.54, 0.9, 1.08, 1.3};
         for (int k = 0; k < 7; ++k) musicBox(b, when[k], hz(mel[k]), k == 6 ? 1.8 : 0.6, 0.4, (k % 2) ? 0.2 : -0.2);
         pluck(b, 0, hz("A2"), 0.5, 0.6, 0, 0.4);
         pluck(b, 0.54, hz("E2"), 0.5, 0.6, 0, 0.4);
         pluck(b, 1.3, hz("A2"), 1.5, 0.7, 0, 0.4);
         pad(b, 1.3, hz("A3"), 1.2, 0.18, -0.3);
         pad(b, 1.3, hz("C#4"), 1.2, 0.15, 0.3);
         pad(b, 1.3, hz("E4"), 1.2, 0.15, 0);
         sparkles(b, 1.3, 1.0, 16, 0.12, 241);
       }},
      {"failed", [](Buffer& b) {
         // "Wah wah wah": a falling theremin.
         lead(b, 0, hz("E5"), 0.45, 0.45, 0);
         lead(b, 0.5, hz("D#5"), 0.45, 0.45, 0);
         // The third note is drawn by hand because it has to slide: it starts at 1.0 s and lasts
         // 1.3 s.
         size_t s0 = static_cast<size_t>(1.0 * kRate), n = static_cast<size_t>(1.3 * kRate);
         double ph = 0;
         for (size_t i = 0; i < n; ++i) {
           double x = i / kRate;
           // Falls to three quarters of D5, a fourth down, with a slow 2 % vibrato.
           double f = hz("D5") * std::pow(0.75, x / 1.3) * (1 + 0.02 * std::sin(6.283 * 5 * x));
           ph += 6.283 * f / kRate;
           b.add(s0 + i, 0.45 * std::min(1.0, x / 0.03) * (1 - x / 1.3) * (std::sin(ph) + 0.18 * std::sin(2 * ph)));
         }
         pluck(b, 0, hz("A2"), 2.2, 0.4, 0, 0.5);
       }},
      {"unlocked", [](Buffer& b) {
         // Four ticks, each 400 Hz above the last, from 3000 to 4200.
         for (int k = 0; k < 4; ++k) tick(b, k * 0.05, 3000 + 400 * k, 0.25, (k % 2) ? 0.3 : -0.3);
         arpeggio(b, 0.2, {"E5", "A5", "C6", "E6", "A6"}, 0.07, 0.35, 1.2);
       }},
      {"boardin", [](Buffer& b) {
         whoosh(b, 0, 300, 2000, 0.45, 0.7, 1.2, 251, -0.3);
         bell(b, 0.35, hz("A5"), 0.9, 0.25, 0.2, 0.6);
       }},
      {"boardout", [](Buffer& b) { whoosh(b, 0, 2000, 250, 0.45, 0.7, 1.2, 261, 0.3); }},
  };
  return table;
}

// -------------------------------------------------------------------- music
struct Song {
  double bpm;
  // Sets the length of the song in renderSong. The bands place their bars with a literal 3 or 4,
  // so a change here has to be made there as well.
  int beatsPerBar;
  std::vector<std::vector<const char*>> chords;  // one chord per bar, root first
  // Notes are written as name:beats, with r for a rest and | between bars; "A5:2 r:1" fills a bar
  // of three.
  std::string melody;
  // Called once for the whole song, before the melody, and walks the chords itself.
  std::function<void(Buffer&, const Song&)> band;  // accompaniment
  // Called once per melody note. t is in seconds but beats is not: multiply it by beat, the
  // seconds per beat, to get a duration.
  std::function<void(Buffer&, double t, double hz, double beats, double beat)> voice;
};

double beatSec(const Song& s) { return 60.0 / s.bpm; }

void renderSong(const Song& s, Buffer& out) {
  double bs = beatSec(s);
  // The chords alone decide the length: 24 bars of 3 beats at 126 bpm last about 34.3 s. A melody
  // with more bars than that would run over the end.
  double length = s.chords.size() * s.beatsPerBar * bs;
  // Four spare seconds take the ringing of the last notes and the reverb, which wrapLoop needs
  // below.
  out = Buffer(length + 4);
  s.band(out, s);
  for (const auto& n : parseLine(s.melody)) s.voice(out, n.beat * bs, midiHz(n.midi), n.beats, bs);
  // The order matters from here on. The reverb tail must exist before wrapLoop folds everything
  // past length onto the start, the level is set after the fold because overlapping sound can
  // raise the peak, and the spare seconds are cut off last.
  reverb(out, 0.28, 0.82, 0.45);
  wrapLoop(out, length);
  normalise(out, 0.8);
  out.l.resize(static_cast<size_t>(length * kRate));
  out.r.resize(out.l.size());
}

Song themeSong() {
  Song s;
  s.bpm = 126;
  s.beatsPerBar = 3;
  // The last bar is an A major chord with its seventh, which pulls back to the D minor of the
  // first bar when the loop starts again.
  s.chords = {{"D3", "F3", "A3"}, {"D3", "F3", "A3"}, {"G2", "Bb3", "D4"}, {"A2", "C#4", "G3"},
              {"D3", "F3", "A3"}, {"Bb2", "D4", "F3"}, {"G2", "Bb3", "E4"}, {"A2", "C#4", "E3"},
              {"D3", "F3", "A3"}, {"F2", "A3", "C4"}, {"C3", "E3", "G3"}, {"A2", "C#4", "E3"},
              {"Bb2", "D4", "F3"}, {"G2", "Bb3", "D4"}, {"A2", "C#4", "E3"}, {"A2", "C#4", "G3"},
              {"Bb2", "D4", "F3"}, {"C3", "E3", "G3"}, {"A2", "C#4", "E3"}, {"D3", "F3", "A3"},
              {"G2", "Bb3", "D4"}, {"A2", "C#4", "E3"}, {"D3", "F3", "A3"}, {"A2", "C#4", "G3"}};
  // Has to fill the same 24 bars as the chords.
  s.melody =
      "A4:1 D5:1 F5:1 | E5:2 D5:1 | D5:1 G5:1 Bb5:1 | A5:2 r:1 | F5:1 E5:1 D5:1 | F5:1.5 E5:0.5 D5:1 |"
      "C#5:1 D5:1 E5:1 | A4:3 | D5:1 F5:1 A5:1 | C6:2 A5:1 | G5:1 E5:1 C5:1 | C#5:2 E5:1 |"
      "D5:1 F5:1 Bb5:1 | A5:1 G5:1 F5:1 | E5:1 G5:1 C#5:1 | A4:2 r:1 | F5:1 G5:1 A5:1 | G5:1.5 F5:0.5 E5:1 |"
      "E5:1 F5:1 G5:1 | F5:2 D5:1 | Bb4:1 D5:1 G5:1 | E5:1 C#5:1 A4:1 | D5:3 | C#5:1 E5:1 G5:1";
  // The choir enters on even bars only and holds for six beats less 0.2 s, so one chord lasts over
  // the following bar too.
  s.band = [](Buffer& b, const Song& song) {
    double bs = beatSec(song);
    for (size_t bar = 0; bar < song.chords.size(); ++bar) {
      double t = bar * 3 * bs;
      const auto& c = song.chords[bar];
      // Oom-pah-pah: a plucked root, then the chord twice on soft bells.
      pluck(b, t, hz(c[0]), 1.0, 0.55, 0, 0.35);
      // Beats two and three play the chord without its root, which the pluck has just given, and
      // an octave higher than written.
      for (int k = 1; k <= 2; ++k)
        for (size_t i = 1; i < c.size(); ++i) marimba(b, t + k * bs, midiHz(noteNumber(c[i]) + 12), 0.3, 0.12, i == 1 ? -0.35 : 0.35);
      // A ghostly choir holds the harmony every other bar.
      if (bar % 2 == 0)
        for (size_t i = 1; i < c.size(); ++i) choir(b, t, midiHz(noteNumber(c[i]) + 12), 6 * bs - 0.2, 0.07, i == 1 ? -0.5 : 0.5);
      hat(b, t + 1.5 * bs, 0.05, 0.04, 0.4);
      hat(b, t + 2.5 * bs, 0.04, 0.04, -0.4);
    }
  };
  // The music box rings 0.3 s past the written length, which ties the notes together; a faint bell
  // doubles them an octave up.
  s.voice = [](Buffer& b, double t, double f, double beats, double bs) {
    musicBox(b, t, f, beats * bs + 0.3, 0.32, 0.1);
    bell(b, t, f * 2, 0.6, 0.04, -0.2, 0.3);
  };
  return s;
}

Song movesSong() {
  Song s;
  s.bpm = 116;
  s.beatsPerBar = 4;
  // Sixteen bars in A minor. They close on E major, which leads back to the first bar.
  s.chords = {{"A2", "C4", "E4"}, {"A2", "C4", "E4"}, {"F2", "A3", "C4"}, {"G2", "B3", "D4"},
              {"A2", "C4", "E4"}, {"A2", "C4", "E4"}, {"D2", "F3", "A3"}, {"E2", "G#3", "B3"},
              {"F2", "A3", "C4"}, {"G2", "B3", "D4"}, {"E2", "G3", "B3"}, {"A2", "C4", "E4"},
              {"D2", "F3", "A3"}, {"E2", "G#3", "B3"}, {"A2", "C4", "E4"}, {"E2", "G#3", "B3"}};
  s.melody =
      "A4:0.5 C5:0.5 E5:1 D5:0.5 C5:0.5 B4:1 | C5:0.5 E5:0.5 A5:1.5 G5:0.5 E5:1 |"
      "F5:1 E5:0.5 D5:0.5 C5:1 A4:1 | B4:0.5 D5:0.5 G5:1 F5:0.5 D5:0.5 B4:1 |"
      "A4:0.5 C5:0.5 E5:1 D5:0.5 C5:0.5 B4:1 | C5:0.5 E5:0.5 A5:1 B5:0.5 C6:0.5 B5:1 |"
      "A5:1 F5:0.5 D5:0.5 F5:1 A5:1 | G#5:2 E5:1 r:1 |"
      "C6:1 A5:0.5 F5:0.5 A5:1 C6:1 | B5:1 G5:0.5 D5:0.5 G5:1 B5:1 |"
      "B5:0.5 A5:0.5 G5:1 E5:1 G5:1 | A5:1.5 E5:0.5 C5:1 E5:1 |"
      "D5:0.5 F5:0.5 A5:1 G5:0.5 F5:0.5 D5:1 | E5:0.5 G#5:0.5 B5:1 A5:0.5 G#5:0.5 E5:1 |"
      "A5:1 E5:1 C5:1 B4:1 | G#4:1 B4:1 E5:1 r:1";
  s.band = [](Buffer& b, const Song& song) {
    double bs = beatSec(song);
    for (size_t bar = 0; bar < song.chords.size(); ++bar) {
      double t = bar * 4 * bs;
      const auto& c = song.chords[bar];
      int root = noteNumber(c[0]);
      // A bouncy bass: root, fifth, octave, fifth in eighths.
      const int walk[8] = {0, 7, 12, 7, 0, 7, 12, 10};
      // The offsets are semitones above the root. The last eighth is written as 10 but lowered to
      // 7, the fifth, except in bars 4, 8, 12 and 16, where the 10 stays and marks the end of the
      // phrase. Off-beat notes are a little softer.
      for (int k = 0; k < 8; ++k) bass(b, t + k * bs / 2, midiHz(root + walk[k] + (k == 7 && bar % 4 != 3 ? -3 : 0)), bs * 0.4, k % 2 ? 0.17 : 0.23);
      for (int k = 0; k < 4; ++k) hat(b, t + (k + 0.5) * bs, 0.06, 0.04, (k % 2) ? 0.4 : -0.4);
      kick(b, t, 0.22);
      kick(b, t + 2 * bs, 0.18);
      tick(b, t + bs, 1800, 0.12, -0.3);
      tick(b, t + 3 * bs, 1800, 0.12, 0.3);
      // The pads leave out the root because the bass already plays it.
      for (size_t i = 1; i < c.size(); ++i) pad(b, t, midiHz(noteNumber(c[i])), 4 * bs - 0.1, 0.06, i == 1 ? -0.4 : 0.4, 1100);
    }
  };
  s.voice = [](Buffer& b, double t, double f, double beats, double bs) {
    marimba(b, t, f, beats * bs, 0.42, -0.1);
    musicBox(b, t, f * 2, 0.3, 0.05, 0.3);
  };
  return s;
}

Song timeSong() {
  Song s;
  s.bpm = 138;
  s.beatsPerBar = 4;
  s.chords = {{"E2", "G3", "B3"}, {"E2", "G3", "B3"}, {"C2", "E3", "G3"}, {"B1", "D#3", "F#3"},
              {"E2", "G3", "B3"}, {"E2", "G3", "B3"}, {"A1", "C3", "E3"}, {"B1", "D#3", "F#3"},
              {"C2", "E3", "G3"}, {"D2", "F#3", "A3"}, {"B1", "D3", "F#3"}, {"E2", "G3", "B3"},
              {"A1", "C3", "E3"}, {"B1", "D#3", "F#3"}, {"E2", "G3", "B3"}, {"B1", "D#3", "F#3"}};
  s.melody =
      "E5:0.5 G5:0.5 B5:1 A5:0.5 G5:0.5 F#5:1 | G5:0.5 F#5:0.5 E5:1 B4:1 E5:1 |"
      "C5:0.5 E5:0.5 G5:1 F#5:0.5 E5:0.5 G5:1 | F#5:1.5 D#5:0.5 B4:2 |"
      "E5:0.5 G5:0.5 B5:1 C6:0.5 B5:0.5 A5:1 | G5:0.5 A5:0.5 B5:1 E5:1 G5:1 |"
      "A5:1 C6:1 B5:0.5 A5:0.5 G5:1 | F#5:2 D#5:1 B4:1 |"
      "E5:0.5 G5:0.5 C6:1 B5:0.5 A5:0.5 G5:1 | F#5:0.5 A5:0.5 D6:1 C6:0.5 B5:0.5 A5:1 |"
      "B5:1 F#5:1 D5:1 F#5:1 | G5:1.5 F#5:0.5 E5:2 |"
      "A5:0.5 G5:0.5 F#5:0.5 E5:0.5 C5:1 E5:1 | D#5:0.5 E5:0.5 F#5:1 B5:1 A5:1 |"
      "G5:1 E5:1 B4:1 G5:1 | F#5:1 D#5:1 B4:2";
  s.band = [](Buffer& b, const Song& song) {
    double bs = beatSec(song);
    for (size_t bar = 0; bar < song.chords.size(); ++bar) {
      double t = bar * 4 * bs;
      const auto& c = song.chords[bar];
      // Reads three notes by index, so each chord of this song needs a root, a third and a fifth.
      int root = noteNumber(c[0]), third = noteNumber(c[1]), fifth = noteNumber(c[2]);
      // A nervous pizzicato ostinato in eighths, with the clock ticking.
      const int pat[8] = {root + 12, fifth + 12, third + 12, fifth + 12, root + 12, fifth + 12, third + 12, fifth + 12};
      for (int k = 0; k < 8; ++k) pluck(b, t + k * bs / 2, midiHz(pat[k]), bs * 0.4, 0.22, (k % 2) ? 0.3 : -0.3, 0.6);
      // The written roots go as low as A1, so the bass, like the plucks, plays them an octave up.
      bass(b, t, midiHz(root + 12), bs * 1.8, 0.26);
      bass(b, t + 2 * bs, midiHz(root + 12), bs * 1.8, 0.22);
      for (int k = 0; k < 4; ++k) tick(b, t + k * bs, k % 2 ? 1500 : 2100, 0.16, (k % 2) ? 0.35 : -0.35);
      for (int k = 0; k < 8; ++k) hat(b, t + k * bs / 2, k % 2 ? 0.035 : 0.02, 0.03);
      kick(b, t, 0.3);
      // Odd bars lay their chord over the bar before as well, by starting four beats early. The
      // first odd bar has a whole bar in front of it, so the start time is never below zero.
      if (bar % 2 == 1) for (size_t i = 1; i < c.size(); ++i) choir(b, t - 4 * bs, midiHz(noteNumber(c[i]) + 12), 8 * bs - 0.2, 0.06, i == 1 ? -0.5 : 0.5);
    }
  };
  s.voice = [](Buffer& b, double t, double f, double beats, double bs) {
    // The lead stops at 92 % of the written length, which leaves a small gap between notes.
    lead(b, t, f, beats * bs * 0.92, 0.26, 0.05);
    musicBox(b, t, f, 0.4, 0.12, -0.2);
  };
  return s;
}

// Holds functions, not finished songs, so a song is put together only when it is going to be
// rendered.
const std::map<std::string, std::function<Song()>>& songs() {
  static const std::map<std::string, std::function<Song()>> s = {
      {"theme", themeSong}, {"moves", movesSong}, {"time", timeSong}};
  return s;
}

}  // namespace

// Only looks for the key; nothing is rendered.
bool isMusicRecipe(const std::string& recipe) { return songs().count(recipe) > 0; }

// Returns false for a name in neither table and then leaves out as it was. Were a name in both
// tables, the song would win.
bool synthesise(const std::string& recipe, Pcm& out) {
  Buffer b;
  auto s = songs().find(recipe);
  if (s != songs().end()) {
    renderSong(s->second(), b);
    out.channels = 2;
    // Left and right alternate in the result, so it holds two values per frame.
    out.samples.resize(b.size() * 2);
    for (size_t i = 0; i < b.size(); ++i) {
      out.samples[2 * i] = b.l[i];
      out.samples[2 * i + 1] = b.r[i];
    }
    return true;
  }
  auto e = effects().find(recipe);
  if (e == effects().end()) return false;
  e->second(b);
  if (recipe == "timewarning") {
    // A loop: keep exactly one second, with its own ring folded in.
    b.ensure(static_cast<size_t>(kRate * 1.2));
    // Whatever rings past one second is added onto the start, and the cut below then removes the
    // original of it, so the end runs into the beginning without a gap.
    wrapLoop(b, 1.0);
    normalise(b, 0.6);
    b.l.resize(static_cast<size_t>(kRate));
    b.r.resize(b.l.size());
  } else {
    // Reverb comes first because it changes both length and peak. The level is set next, and the
    // fade last, so that the very end is silent.
    reverb(b, 0.12, 0.55, 0.5);
    normalise(b, 0.85);
    fadeOut(b, 0.02);
  }
  out.channels = 1;
  out.samples.resize(b.size());
  // Averages the two sides instead of adding them: two equal sides at 0.85 stay at 0.85 and do not
  // reach 1.7. Left and right placement in the recipes is lost here.
  for (size_t i = 0; i < b.size(); ++i) out.samples[i] = 0.5f * (b.l[i] + b.r[i]);
  return true;
}

// Returns true once the finished file is at path; where it returns false, error says why. loop
// selects a higher quality and adds the loop tags.
bool writeOgg(const Pcm& pcm, const std::string& path, bool loop, std::string& error) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Written next to the target and renamed at the end, so an existing file at path stays whole
  // while encoding is under way.
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, pcm.channels, kSampleRate, loop ? 0.4f : 0.3f)) {
    std::fclose(f);
    error = "vorbis encoder refused the settings";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "Nocturna assetgen");
  if (loop) {
    // The loop points count frames, not stored values: 88200 stereo values make a LOOPLENGTH of
    // 44100.
    vorbis_comment_add_tag(&vc, "LOOPSTART", "0");
    vorbis_comment_add_tag(&vc, "LOOPLENGTH",
                           std::to_string(pcm.samples.size() / pcm.channels).c_str());
  }
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x4e6f6374);  // fixed serial: same bytes on every build
  ogg_packet hdr, hdrComm, hdrCode;
  // Vorbis needs these three packets first and in this order: identification, comments, codebooks.
  vorbis_analysis_headerout(&vd, &vc, &hdr, &hdrComm, &hdrCode);
  ogg_stream_packetin(&os, &hdr);
  ogg_stream_packetin(&os, &hdrComm);
  ogg_stream_packetin(&os, &hdrCode);
  ogg_page og;
  // Flushing closes the page even if it is not full, so the headers keep pages to themselves and
  // audio begins on a new one, as the Ogg mapping for Vorbis demands.
  while (ogg_stream_flush(&os, &og)) {
    std::fwrite(og.header, 1, og.header_len, f);
    std::fwrite(og.body, 1, og.body_len, f);
  }
  const size_t frames = pcm.samples.size() / pcm.channels;
  const size_t chunk = 4096;
  bool eos = false;
  // Feeds up to 4096 frames per pass and one last pass with none. 10000 frames go in as 4096,
  // 4096, 1808 and 0; empty input goes straight to the closing pass.
  for (size_t pos = 0; !eos;) {
    size_t n = std::min(chunk, frames - pos);
    if (n == 0) {
      // Zero frames tell the encoder that the input has ended. This happens once, since eos is set
      // before the same pass is over.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      // The encoder owns this memory and wants one array per channel, so the interleaved samples
      // are pulled apart here.
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < pcm.channels; ++c) buf[c][i] = pcm.samples[(pos + i) * pcm.channels + c];
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    }
    // A chunk may complete no block or several, so blocks are drawn until the encoder has none
    // ready.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      // The null packet is intended: packets come out through the bitrate calls that follow.
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        // Hands over a page only when enough data has gathered; the rest waits in the stream for
        // later packets.
        while (ogg_stream_pageout(&os, &og)) {
          std::fwrite(og.header, 1, og.header_len, f);
          std::fwrite(og.body, 1, og.body_len, f);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) {
      // Flush whatever is left after the end-of-stream marker.
      while (ogg_stream_flush(&os, &og)) {
        std::fwrite(og.header, 1, og.header_len, f);
        std::fwrite(og.body, 1, og.body_len, f);
      }
      // Set even if the flush found nothing to write, otherwise the loop would go round and signal
      // the end a second time.
      eos = true;
    }
  }
  // Torn down in the reverse order of the setup. vi goes last because the encoder state refers to
  // it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // Closing writes out the bytes still buffered, so its result is known before the rename; if it
  // fails, the old file at path is left in place.
  bool ok = std::fclose(f) == 0;
  if (ok) std::filesystem::rename(tmp, path);
  else error = "cannot finish " + path;
  return ok;
}

}  // namespace assetgen
