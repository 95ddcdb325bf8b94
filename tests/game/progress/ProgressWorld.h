#pragma once
// A sandbox for progress and bridge tests: a temporary data folder behind
// the shared settings store, a frozen wall clock in UTC, a Java side that
// records what reaches it, and freshly loaded singletons.

#include "engine/platform/Platform.h"
#include "engine/settings/SettingsStore.h"
#include "game/bridge/CorvelLog.h"
#include "game/bridge/JavaBridge.h"
#include "game/bridge/MainThreadQueue.h"
#include "game/flow/GameManager.h"
#include "game/progress/SaveGame.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>


// Stands in for the Java side: records every call as
// "<method><signature> arg, arg" and answers from `answers` (else zero).
class RecordingJava : public JavaBackend {
public:
    JavaValue call(const JavaCall& c) override {
        std::lock_guard<std::mutex> lock(mutex);
        std::string line = std::string(c.method) + c.signature;
        for (size_t i = 0; i < c.args.size(); ++i) {
            line += i ? ", " : " ";
            const JavaArg& a = c.args[i];
            if (a.kind == JavaArg::Kind::Int) line += std::to_string(a.i);
            else if (a.kind == JavaArg::Kind::Bool) line += a.z ? "true" : "false";
            else line += a.text ? a.text : "<null>";
        }
        if (std::string(c.method) == "logCrashLytics") {
            logLines.push_back(c.args.empty() || !c.args[0].text ? "" : c.args[0].text);
        } else {
            calls.push_back(line);
        }
        auto it = answers.find(c.method);
        return it == answers.end() ? JavaValue{} : it->second;
    }
    bool logged(const std::string& part) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    void answerText(const std::string& method, const std::string& text) {
        JavaValue v;
        v.s = text;
        answers[method] = v;
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::string> logLines;
    std::map<std::string, JavaValue> answers;
};

class ProgressWorld : public ::testing::Test {
protected:
    static constexpr int64_t kNow = 1772892000; // 2026-03-07 14:00:00 UTC

    void SetUp() override {
        engine::DataDir::setOverride(folder.path());
        engine::WallClock::set(kNow);
        engine::WallClock::setUtcOffsetOverride(0);
        java = std::make_shared<RecordingJava>();
        java->answerText("getAppVersion", "1.6.1");
        JavaBridge::setBackend(java);
        CorvelLog::install();
        engine::SettingsStore::reopenShared();
        MainThreadQueue::shared().clear();
        GameManager::GetInstance()->reset();
        save()->reload();
    }

    void TearDown() override {
        MainThreadQueue::shared().clear();
        CorvelLog::uninstall();
        JavaBridge::setBackend(nullptr);
        engine::WallClock::setUtcOffsetOverride(std::nullopt);
        engine::WallClock::useSystem();
        engine::DataDir::clearOverride();
    }

    // What a restart of the game would read back.
    void restart() {
        engine::SettingsStore::reopenShared();
        save()->reload();
    }

    static SaveGame* save() { return SaveGame::GetInstance(); }
    static GameManager* game() { return GameManager::GetInstance(); }
    static engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

    TempFolder folder;
    std::shared_ptr<RecordingJava> java;
};
