// The engine's clock: a frame of many running actions, and fast-forwarding
// over many timed callbacks.

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace engine;

// One frame's update of 1,000 nodes, each running a Sequence of three
// interval actions and a CallFunc.
static void BM_FrameOf1000Sequences(benchmark::State& state) {
    Director::reset();
    auto& clock = Director::getInstance().getScheduler();
    auto root = Node::create();
    root->markRunning(true);
    std::vector<NodePtr> nodes;
    int calls = 0;
    for (int i = 0; i < 1000; ++i) {
        auto n = Node::create();
        root->addChild(n);
        nodes.push_back(n);
    }
    auto restart = [&] {
        for (auto& n : nodes) {
            n->stopAllActions();
            n->runAction(Sequence::of(MoveBy::create(1.0, {10, 0}), ScaleTo::create(1.0, 2.0f), FadeOut::create(1.0),
                                      CallFunc::create([&calls] { ++calls; })));
        }
    };
    restart();
    int frame = 0;
    for (auto _ : state) {
        clock.tick();
        if (++frame == 170) { // before the sequences end, start them again
            state.PauseTiming();
            restart();
            frame = 0;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_FrameOf1000Sequences)->Unit(benchmark::kMicrosecond);

// Fast-forwarding 10,000 one-shot callbacks spread over 60 s of game time.
static void BM_FastForward10000Timers(benchmark::State& state) {
    int calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Director::reset();
        auto& clock = Director::getInstance().getScheduler();
        std::vector<NodePtr> nodes;
        for (int i = 0; i < 100; ++i) {
            nodes.push_back(Node::create());
            nodes.back()->markRunning(true);
        }
        for (int i = 0; i < 10000; ++i) {
            double when = (i * 7919 % 10000) * 0.006; // 0 .. 60 s, shuffled
            nodes[static_cast<size_t>(i % 100)]->scheduleOnce([&calls](float) { ++calls; }, when, std::to_string(i));
        }
        state.ResumeTiming();
        clock.runUntilIdle(61);
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_FastForward10000Timers)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
