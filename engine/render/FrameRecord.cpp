/*
 * Records a frame's drawing calls so that it can be compared with another frame and replayed in
 * whole or in part. begin() starts a record; each drawing call then mixes what affects its look
 * into two hashes and passes its command to add(). The running hash_ covers everything so far and
 * serves sharedPrefix(), while own_ covers one command and lets changedBox() match commands that
 * have shifted place. replay() hands the stored commands to another Renderer.
 */
#include "engine/render/FrameRecord.h"

#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// The hash carries over between calls, so hashing x and then y equals hashing both as one block.
void fnv(uint64_t& hash, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) {
        hash ^= p[i];
        hash *= kFnvPrime;
    }
}
} // namespace

void FrameRecord::begin(Size framePixels) {
    commands_.clear();
    marks_.clear();
    clips_.clear();
    frame_ = framePixels;
    hash_ = kFnvOffset;
    mix(&frame_, sizeof frame_);
    // The view transform has to be set before begin(), because it becomes part of start_, and
    // frames with different start_ values are not compared command by command.
    const Affine& v = viewTransform();
    const float m[6] = {v.a, v.b, v.c, v.d, v.tx, v.ty};
    mix(m, sizeof m);
    start_ = hash_;
    // mix() has fed the frame size and view into own_ as well; the first command must not inherit
    // them.
    own_ = kFnvOffset;
}

// Call this after all mixing for the command: it stamps own_ on the command, notes hash_ as the
// mark after it, and resets own_ for the next.
void FrameRecord::add(Command c) {
    c.own = own_;
    if (!c.box.empty() && c.kind != Kind::Clear) {
        // A quad looks the same only under the same clip.
        const PixelRect clip = drawArea();
        // Only `own` needs the clip, since hash_ already contains the pushes and pops that led to
        // it.
        fnv(c.own, &clip, sizeof clip);
    }
    commands_.push_back(c);
    marks_.push_back(hash_);
    own_ = kFnvOffset;
}

// The corners must run round the quad in order. A 4 by 3 rectangle sums to 24 and gives 12; fabs
// makes either direction work. Parts outside the clip are counted too.
double FrameRecord::area(const Vec2 corners[4]) const {
    double twice = 0; // the shoelace formula, in pixels
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = view_.apply(corners[i]), b = view_.apply(corners[(i + 1) % 4]);
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(twice) / 2;
}

// Marks are running hashes, so equal marks at i mean that all commands up to i agree. Frames that
// first differ at index 2 share 2 commands.
size_t FrameRecord::sharedPrefix(const FrameRecord& other) const {
    if (start_ != other.start_) return 0;
    const size_t n = std::min(marks_.size(), other.marks_.size());
    size_t i = 0;
    while (i < n && marks_[i] == other.marks_[i]) ++i;
    return i;
}

// Overlapping quads each count in full, so the sum can exceed the frame's area.
double FrameRecord::pixelsOf(size_t count) const {
    double sum = 0;
    for (size_t i = 0; i < count && i < commands_.size(); ++i) sum += commands_[i].pixels;
    return sum;
}

// native() is called for its effect alone and the result is dropped. A replay that starts after
// these commands would not reach their textures.
void FrameRecord::touchPictures(size_t count) const {
    for (size_t i = 0; i < count && i < commands_.size(); ++i)
        if (commands_[i].kind == Kind::Picture && commands_[i].shows) commands_[i].texture->native();
}

void FrameRecord::mix(const void* data, size_t bytes) {
    fnv(hash_, data, bytes);
    fnv(own_, data, bytes);
}

void FrameRecord::mixCorners(const Vec2 corners[4]) {
    // In pixels, as the device draws them.
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = view_.apply(corners[i]);
        mix(&p.x, sizeof p.x);
        mix(&p.y, sizeof p.y);
    }
}

FrameRecord::PixelRect FrameRecord::boundsOf(const Vec2 corners[4]) const {
    Vec2 p = view_.apply(corners[0]);
    PixelRect r{p.x, p.y, p.x, p.y};
    for (int i = 1; i < 4; ++i) {
        p = view_.apply(corners[i]);
        r.x0 = std::min(r.x0, p.x);
        r.x1 = std::max(r.x1, p.x);
        r.y0 = std::min(r.y0, p.y);
        r.y1 = std::max(r.y1, p.y);
    }
    return r;
}

// The innermost clip is enough, because pushClip() has already cut it to the ones around it.
FrameRecord::PixelRect FrameRecord::drawArea() const {
    return clips_.empty() ? PixelRect{0, 0, frame_.width, frame_.height} : clips_.back();
}

// Sharing just an edge is not enough to show: in an area of 0 to 100, a quad from 100 to 150 is
// hidden. The test uses bounds, so a rotated quad whose bounding corner alone reaches the area
// still counts as shown.
bool FrameRecord::showsNothing(const Vec2 corners[4]) const {
    const PixelRect r = boundsOf(corners);
    const PixelRect area = drawArea();
    return area.x1 <= area.x0 || area.y1 <= area.y0 || r.x1 <= area.x0 || r.x0 >= area.x1 || r.y1 <= area.y0 ||
           r.y0 >= area.y1;
}

PixelBox FrameRecord::boxOf(const Vec2 corners[4]) const {
    // A pixel more on each side: the device's rounding never reaches past it.
    const PixelRect r = boundsOf(corners);
    const PixelRect a = drawArea();
    // A quad spanning x 10.4 to 20.2 gets 9 to 22, before the cut to the draw area.
    const PixelBox quad{static_cast<int>(std::floor(r.x0)) - 1, static_cast<int>(std::floor(r.y0)) - 1,
                        static_cast<int>(std::ceil(r.x1)) + 1, static_cast<int>(std::ceil(r.y1)) + 1};
    const PixelBox area{static_cast<int>(std::floor(a.x0)), static_cast<int>(std::floor(a.y0)),
                        static_cast<int>(std::ceil(a.x1)), static_cast<int>(std::ceil(a.y1))};
    return quad.intersected(area);
}

PixelBox FrameRecord::wholeFrame() const {
    return {0, 0, static_cast<int>(std::ceil(frame_.width)), static_cast<int>(std::ceil(frame_.height))};
}

PixelBox FrameRecord::changedBox(const FrameRecord& shown) const {
    if (start_ != shown.start_) return wholeFrame();
    const std::vector<Command>& now = commands_;
    const std::vector<Command>& before = shown.commands_;
    // The commands both frames begin with, and those both end with.
    size_t head = 0;
    while (head < now.size() && head < before.size() && now[head].own == before[head].own) ++head;
    size_t tail = 0;
    // Stopping short of `head` keeps a command from being counted at both ends: for A B A against
    // A, head is 1 and tail stays 0.
    while (tail < now.size() - head && tail < before.size() - head &&
           now[now.size() - 1 - tail].own == before[before.size() - 1 - tail].own)
        ++tail;
    // The commands between are matched in order where they are the same (a
    // command or a few more, or fewer, in between are looked past). Every
    // command left unmatched, in either frame, marks its box: a pixel outside
    // all of them is touched by the same commands in the same order in both
    // frames, so it did not change.
    constexpr size_t kLookAhead = 16;
    const size_t nowEnd = now.size() - tail, beforeEnd = before.size() - tail;
    // Returns the distance from `from`, or kLookAhead when there is no match within reach.
    auto find = [](const std::vector<Command>& in, size_t from, size_t end, uint64_t own) {
        for (size_t k = from; k < end && k < from + kLookAhead; ++k)
            if (in[k].own == own) return k - from;
        return kLookAhead;
    };
    PixelBox box;
    size_t i = head, j = head;
    while (i < nowEnd && j < beforeEnd) {
        if (now[i].own == before[j].own) {
            ++i;
            ++j;
            continue;
        }
        // The search starts one past j, so a result of 1 means two old commands are gone: with X Y
        // B before and B now, X and Y are marked and j moves on by 2, to B.
        const size_t gone = find(before, j + 1, beforeEnd, now[i].own);  // old commands before now[i]
        const size_t added = find(now, i + 1, nowEnd, before[j].own);    // new commands before before[j]
        // The nearer match wins, and a tie is read as a removal.
        if (gone < kLookAhead && gone <= added) {
            for (size_t k = 0; k <= gone; ++k) box = box.united(before[j + k].box);
            j += gone + 1;
        } else if (added < kLookAhead) {
            for (size_t k = 0; k <= added; ++k) box = box.united(now[i + k].box);
            i += added + 1;
        } else {
            // Neither command turns up nearby, so one is taken to have replaced the other and both
            // boxes count.
            box = box.united(now[i].box).united(before[j].box);
            ++i;
            ++j;
        }
    }
    for (; i < nowEnd; ++i) box = box.united(now[i].box);
    for (; j < beforeEnd; ++j) box = box.united(before[j].box);
    return box;
}

void FrameRecord::clear(Color4B color) {
    Command c;
    c.kind = Kind::Clear;
    c.colors[0] = color;
    // Clips end here, so the quads that follow are measured against the whole frame.
    clips_.clear();
    c.box = wholeFrame();
    // The leading number differs for each kind of command, so two kinds with the same data bytes
    // still hash differently.
    const uint8_t k = 1;
    mix(&k, 1);
    mix(&color, sizeof color);
    add(c);
}

void FrameRecord::fillQuad(const Vec2 corners[4], const Color4B colors[4]) {
    Command c;
    c.kind = Kind::Fill;
    std::copy(corners, corners + 4, c.corners);
    std::copy(colors, colors + 4, c.colors);
    c.shows = !showsNothing(corners);
    // A hidden quad is stored but mixes nothing in, so moving it about off screen does not
    // register as a change.
    if (c.shows) {
        const uint8_t k = 2;
        mix(&k, 1);
        mixCorners(corners);
        for (int i = 0; i < 4; ++i) mix(&colors[i], sizeof colors[i]);
        c.pixels = area(corners);
        c.box = boxOf(corners);
    }
    add(c);
}

void FrameRecord::drawTexture(Texture& texture, const Rect& src, const Vec2 corners[4], Color4B tint, bool additive) {
    Command c;
    c.kind = Kind::Picture;
    // Only the address is kept, so the texture must outlive any replay() or touchPictures() of
    // this record.
    c.texture = &texture;
    c.rect = src;
    std::copy(corners, corners + 4, c.corners);
    c.colors[0] = tint;
    c.additive = additive;
    c.shows = !showsNothing(corners);
    if (c.shows) {
        const uint8_t k = 3;
        mix(&k, 1);
        // The serial stands for the texture because an address can be reused by a later one.
        const uint64_t serial = texture.serial();
        mix(&serial, sizeof serial);
        // Mixed in so that a change in either one, with the same serial, makes the command count
        // as different.
        const bool drawable = texture.drawable(), opaque = texture.isOpaque();
        mix(&drawable, 1);
        mix(&opaque, 1);
        const float r[4] = {src.origin.x, src.origin.y, src.size.width, src.size.height};
        mix(r, sizeof r);
        mixCorners(corners);
        mix(&tint, sizeof tint);
        mix(&additive, 1);
        c.pixels = area(corners);
        c.box = boxOf(corners);
    }
    add(c);
}

void FrameRecord::pushClip(const Rect& world) {
    Command c;
    c.kind = Kind::PushClip;
    c.rect = world;
    const Vec2 a = view_.apply(world.origin), b = view_.apply({world.maxX(), world.maxY()});
    // min and fabs cope with a view that flips an axis. The size is rounded up on its own, not the
    // far edge: edges at 10.6 and 20.2 give x0 = 10 and x1 = 10 + 10 = 20.
    PixelRect px{std::floor(std::min(a.x, b.x)), std::floor(std::min(a.y, b.y)), 0, 0};
    px.x1 = px.x0 + std::ceil(std::fabs(b.x - a.x));
    px.y1 = px.y0 + std::ceil(std::fabs(b.y - a.y));
    if (!clips_.empty()) {
        const PixelRect& o = clips_.back();
        // Clips that do not overlap come out with x1 below x0, which showsNothing() treats as an
        // empty area.
        px = {std::max(px.x0, o.x0), std::max(px.y0, o.y0), std::min(px.x1, o.x1), std::min(px.y1, o.y1)};
    }
    clips_.push_back(px);
    const uint8_t k = 4;
    mix(&k, 1);
    const float r[4] = {px.x0, px.y0, px.x1, px.y1};
    mix(r, sizeof r);
    add(c);
}

void FrameRecord::popClip() {
    Command c;
    c.kind = Kind::PopClip;
    if (!clips_.empty()) clips_.pop_back();
    // The tag is all that a pop mixes in; without it the pop would leave hash_ unchanged.
    const uint8_t k = 5;
    mix(&k, 1);
    add(c);
}

void FrameRecord::replay(Renderer& out, size_t from, size_t to) const {
    // Commands keep their world coordinates, so `out` needs the recorded view before any of them.
    out.setViewTransform(view_);
    to = std::min(to, commands_.size());
    for (size_t i = 0; i < from && i < to; ++i) {
        // What lies before was drawn already: only its clips still hold.
        const Command& c = commands_[i];
        if (c.kind == Kind::PushClip) out.pushClip(c.rect);
        if (c.kind == Kind::PopClip) out.popClip();
    }
    // Draws from `from` up to but not including `to`, hidden quads included.
    for (size_t i = from; i < to; ++i) {
        const Command& c = commands_[i];
        switch (c.kind) {
        case Kind::Clear:
            out.clear(c.colors[0]);
            break;
        case Kind::Fill:
            out.fillQuad(c.corners, c.colors);
            break;
        case Kind::Picture:
            out.drawTexture(*c.texture, c.rect, c.corners, c.colors[0], c.additive);
            break;
        case Kind::PushClip:
            out.pushClip(c.rect);
            break;
        case Kind::PopClip:
            out.popClip();
            break;
        }
    }
}

} // namespace engine
