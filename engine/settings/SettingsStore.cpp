/*
 * Holds settings as a JSON object in memory, loads it from one file and writes it back whole.
 * Getters and setters work on that object under the store's mutex and do not touch the disk; a
 * change reaches the file through flush(), or through flushInBackground(), which hands a copy to
 * the single SettingsWriter thread. Comparing version_ (the map now), queued_ (last handed over)
 * and written_ (last on disk) tells whether there is anything to save. Both ways end in
 * writeFile(), which replaces the file by a rename. open() sets a damaged file aside, and when it
 * can neither read nor move one, mayWrite() refuses every later save.
 */
#include "engine/settings/SettingsStore.h"

#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <thread>
#include <csignal>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <sstream>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

namespace fs = std::filesystem;

// Reads the whole file. Returns 0 on success, ENOENT when there is no file,
// another errno value when it exists but cannot be read.
int readWholeFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept before close(), which may change errno.
            int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}

// write() may take fewer bytes than asked, so the loop moves on by what was taken until nothing is
// left. On false errno still holds the cause, which writeFile() reports.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads text strictly and accepts only an object at the top level. On failure `out` is left
// untouched and `error` holds one line for the log.
bool parseObject(const std::string& text, Json::Value& out, std::string& error) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // A hand-edited file with a key twice is still the player's file.
    builder.settings_["rejectDupKeys"] = false;
    Json::Value root;
    if (!readJson(builder, text, root, error)) {
        // The reader's report spans lines; the log wants one.
        for (char& c : error)
            if (c == '\n') c = ' ';
        while (!error.empty() && error.back() == ' ') error.pop_back();
        return false;
    }
    if (!root.isObject()) {
        error = "the top level is not an object";
        return false;
    }
    out = std::move(root);
    return true;
}

std::string serialize(const Json::Value& values) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    // 17 significant digits are enough for any double to read back as exactly the same value.
    builder["precision"] = 17;
    std::ostringstream out;
    std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    writer->write(values, &out);
    out << '\n';
    return out.str();
}

// "<path>.corrupt-20260307-142501", with a counter when that name is taken.
std::string asideName(const std::string& path) {
    std::time_t t = static_cast<std::time_t>(WallClock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    std::error_code ec;
    // A second file set aside within the same second gets "-2", the next "-3". When exists() fails
    // it answers false, so the loop ends there too.
    for (int i = 2; fs::exists(name, ec); ++i) name = base + "-" + std::to_string(i);
    return name;
}

// The temporaries of the file at `path`: the shared name older builds used,
// and "<path>.tmp-<pid>-<n>".
bool isTemporaryOf(const std::string& name, const std::string& base, pid_t& pid) {
    // A pid of 0 stands for the shared name, which does not tell who wrote it.
    pid = 0;
    if (name == base + ".tmp") return true;
    const std::string prefix = base + ".tmp-";
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const char* digits = name.c_str() + prefix.size();
    char* end = nullptr;
    errno = 0;
    // For base "save.json", the name "save.json.tmp-4120-3" parses to 4120 and stops at the dash.
    // "save.json.tmp-4120" has no second dash and is not taken for a temporary, so a file that
    // merely looks similar is not deleted.
    long v = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || errno == ERANGE || v <= 0 || v > std::numeric_limits<pid_t>::max())
        return false;
    pid = static_cast<pid_t>(v);
    return true;
}

// Removes the temporaries a killed writer left beside `path`; those of a
// process still running are its commit in progress and stay.
void removeStaleTemporaries(const std::string& path) {
    fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string base = target.filename().string();
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    // A directory that does not exist sets ec, and the loop then does nothing.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        pid_t pid = 0;
        if (!isTemporaryOf(name, base, pid)) continue;
        // Signal 0 delivers nothing and only asks whether the process exists; EPERM means it does
        // but belongs to another user. This process's own files stay because another store may be
        // writing one right now. The pid > 0 test also keeps 0 away from kill(), where it would
        // mean the whole process group.
        if (pid > 0 && (pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM)) continue;
        std::error_code rmError;
        if (fs::remove(it->path(), rmError))
            log("[SettingsStore] removed %s, left by a save that did not finish", it->path().c_str());
    }
}

// True when d is a whole number within [lo, hi], both ends included. NaN and infinities fail, so
// the callers can cast the result without overflow.
bool integralDouble(double d, double lo, double hi) {
    return std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi;
}

// Temporaries of this process are numbered across every store and thread.
std::atomic<unsigned> tmpCount{0};

} // namespace

// The process's one writer thread. Jobs are kept per file: a job not yet
// started is replaced by a newer copy of the same file, so a slow disk
// writes the latest state once instead of every state in between, and the
// writes of one file always land in the order they were handed over.
// It lives for the process (never destroyed), so stores destroyed at exit
// can still wait on it.
class SettingsWriter {
public:
    static SettingsWriter& instance() {
        static SettingsWriter* writer = [] {
            auto* w = new SettingsWriter;
            // A forked child has no writer thread and none of the parent's
            // jobs (they are the parent's to write): it starts afresh.
            ::pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                             [] {
                                 // The forking thread locked the mutex before the fork, so the
                                 // child inherits it locked, with the queue in a consistent state,
                                 // and unlocks it last.
                                 SettingsWriter& me = instance();
                                 // The parent's writer may have been waiting on
                                 // them: the child's must start with no waiters.
                                 new (&me.wake_) std::condition_variable;
                                 new (&me.done_) std::condition_variable;
                                 me.queue_.clear();
                                 me.writing_.clear();
                                 // Makes the child's first submit() start a thread of its own.
                                 me.started_ = false;
                                 me.mutex_.unlock();
                             });
            return w;
        }();
        return *writer;
    }

    // Queues a snapshot for writing and returns without waiting for the disk. If versions 5, 6 and
    // 7 arrive while 4 is being written, 5 and 6 are replaced in the queue and only 7 follows. The
    // job under way has already left the queue, so it is never altered.
    void submit(SettingsStore* owner, const std::string& path, std::shared_ptr<const Json::Value> values,
                uint64_t version) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!started_) {
            std::thread([this] { run(); }).detach();
            started_ = true;
        }
        for (Job& job : queue_) {
            // The owner must match too, since the version belongs to that store's own count and
            // writeDone() reports back to it.
            if (job.path == path && job.owner == owner) {
                job.values = std::move(values);
                job.version = version;
                return;
            }
        }
        queue_.push_back(Job{owner, path, std::move(values), version});
        wake_.notify_all();
    }

    // Until no job for `path` is queued or being written.
    void waitFor(const std::string& path) {
        // The caller must not hold its store's mutex: the writer takes that mutex in writeDone()
        // before it marks the job finished, so both threads would wait for each other. Jobs of
        // other stores on the same path are waited for as well.
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] {
            if (writing_ == path) return false;
            for (const Job& job : queue_)
                if (job.path == path) return false;
            return true;
        });
    }

private:
    struct Job {
        SettingsStore* owner;
        std::string path;
        // An unchanging copy of the map, so the writer can serialize it without the store's lock.
        std::shared_ptr<const Json::Value> values;
        uint64_t version;
    };

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !queue_.empty(); });
            Job job = std::move(queue_.front());
            queue_.pop_front();
            // Set before the lock is released, so waitFor() finds a job either in the queue or
            // here, with no gap in between.
            writing_ = job.path;
            // The slow part runs unlocked; submit() can go on queueing newer copies meanwhile.
            lock.unlock();
            const std::string failure = SettingsStore::writeFile(job.path, serialize(*job.values));
            // The owner is alive: its destructor and open() wait for this job.
            job.owner->writeDone(job.version, failure);
            lock.lock();
            // Cleared after writeDone(), so whoever wakes from waitFor() already sees the outcome
            // in the store.
            writing_.clear();
            done_.notify_all();
        }
    }

    // Guards the queue, writing_ and started_; it is not held while a file is written.
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> queue_;
    std::string writing_; // the file being written; empty when idle
    bool started_ = false;
};

SettingsStore::SettingsStore(const std::string& filePath) { open(filePath); }

// The writer holds a plain pointer to this store, so its jobs must end first. Changes not yet
// flushed are not saved here.
SettingsStore::~SettingsStore() { waitForWrites(); }

SettingsStore& SettingsStore::shared() {
    static SettingsStore store;
    static std::once_flag opened;
    std::call_once(opened, [] { store.open(DataDir::path() + "/" + kFileName); });
    return store;
}

// Asks DataDir::path() again, so the shared store follows a changed directory. Unflushed changes
// are dropped, as with any open().
void SettingsStore::reopenShared() {
    SettingsStore& store = shared();
    store.open(DataDir::path() + "/" + kFileName);
}

// Leaves the store in one of four states: Fresh (no file), Loaded, Recovered (damaged file moved
// aside) or Unreadable (the file stays and saving is off). In all but Loaded the map starts empty,
// so getters give their defaults.
SettingsStore::LoadState SettingsStore::open(const std::string& filePath) {
    // What was handed to the writer lands first: in the file this store
    // leaves, and in the file it reads.
    waitForWrites();
    SettingsWriter::instance().waitFor(filePath);
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = filePath;
    values_ = Json::Value(Json::objectValue);
    movedAside_.clear();
    // Equal counters mean nothing to save: the map now matches what is about to be read.
    version_ = written_ = queued_ = 0;
    // Opening a file also lifts an earlier refuseSaving().
    refused_.clear();
    failed_.clear();
    removeStaleTemporaries(path_);

    std::string text;
    int err = readWholeFile(path_, text);
    if (err == ENOENT) {
        state_ = LoadState::Fresh;
        return state_;
    }
    if (err != 0) {
        state_ = LoadState::Unreadable;
        log("[SettingsStore] cannot read %s (%s); starting on defaults and not saving, "
            "so the file is kept as it is",
            path_.c_str(), std::strerror(err));
        return state_;
    }

    std::string error;
    if (parseObject(text, values_, error)) {
        state_ = LoadState::Loaded;
        return state_;
    }
    if (text.empty()) error = "the file is empty";
    values_ = Json::Value(Json::objectValue);

    std::string aside = asideName(path_);
    // The rename keeps the damaged bytes and frees the path, so the next save creates a new file
    // instead of overwriting them.
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        state_ = LoadState::Recovered;
        movedAside_ = aside;
        log("[SettingsStore] %s is damaged (%s); kept it as %s and started on defaults",
            path_.c_str(), error.c_str(), aside.c_str());
    } else {
        // It cannot be moved, so it must not be overwritten either.
        state_ = LoadState::Unreadable;
        log("[SettingsStore] %s is damaged (%s) and cannot be moved aside (%s); "
            "starting on defaults and not saving",
            path_.c_str(), error.c_str(), std::strerror(errno));
    }
    return state_;
}

SettingsStore::LoadState SettingsStore::loadState() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

std::string SettingsStore::movedAsidePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return movedAside_;
}

bool SettingsStore::getBool(const std::string& key, bool def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // find() leaves the map as it is when the key is missing, whereas operator[] on a non-const
    // value would insert a null.
    const Json::Value* v = values_.find(key.data(), key.data() + key.size());
    if (!v) return def;
    if (v->isBool()) return v->asBool();
    if (v->isInt64()) return v->asInt64() != 0;
    if (v->isUInt64()) return v->asUInt64() != 0;
    return def;
}

// A number outside the range of int gives the default rather than a clamped value: 3000000000
// reads as def. A stored true reads as 1.
int SettingsStore::getInt(const std::string& key, int def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Json::Value* v = values_.find(key.data(), key.data() + key.size());
    if (!v) return def;
    if (v->isInt()) return v->asInt();
    if (v->isBool()) return v->asBool() ? 1 : 0;
    if (v->isDouble() && integralDouble(v->asDouble(), std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()))
        return static_cast<int>(v->asDouble());
    return def;
}

int64_t SettingsStore::getInt64(const std::string& key, int64_t def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Json::Value* v = values_.find(key.data(), key.data() + key.size());
    if (!v) return def;
    if (v->isInt64()) return v->asInt64();
    if (v->isBool()) return v->asBool() ? 1 : 0;
    // 2^63 itself is not representable, hence the strict upper bound.
    if (v->isDouble() && integralDouble(v->asDouble(), -9.2233720368547758e18, 9.2233720368547748e18))
        return static_cast<int64_t>(v->asDouble());
    return def;
}

float SettingsStore::getFloat(const std::string& key, float def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Json::Value* v = values_.find(key.data(), key.data() + key.size());
    // jsoncpp's isDouble() also holds for integers, so a stored 3 reads as 3.0f.
    if (!v || !v->isDouble()) return def;
    double d = v->asDouble();
    // Converting a double beyond float's range is undefined, so 1e39 gives the default.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return def;
    return static_cast<float>(d);
}

double SettingsStore::getDouble(const std::string& key, double def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Json::Value* v = values_.find(key.data(), key.data() + key.size());
    if (!v || !v->isDouble()) return def;
    return v->asDouble();
}

std::string SettingsStore::getString(const std::string& key, const std::string& def) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Json::Value* v = values_.find(key.data(), key.data() + key.size());
    if (!v || !v->isString()) return def;
    return v->asString();
}

// Like the other setters, changes the map in memory and calls markDirty() without comparing, so
// storing the same value again counts as a change.
void SettingsStore::setBool(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = value;
    markDirty();
}

void SettingsStore::setInt(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = value;
    markDirty();
}

void SettingsStore::setInt64(const std::string& key, int64_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = Json::Int64(value);
    markDirty();
}

// Takes no lock itself, because setDouble() does and the mutex is not recursive. Widening is
// exact: 0.1f is stored as 0.10000000149011612 and reads back as the same float.
void SettingsStore::setFloat(const std::string& key, float value) { setDouble(key, value); }

void SettingsStore::setDouble(const std::string& key, double value) {
    // JSON has no way to write NaN or infinity. The value already under the key stays.
    if (!std::isfinite(value)) {
        log("[SettingsStore] refused to store a non-finite number under \"%s\"", key.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = value;
    markDirty();
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = value;
    markDirty();
}

bool SettingsStore::has(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.find(key.data(), key.data() + key.size()) != nullptr;
}

void SettingsStore::erase(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (values_.find(key.data(), key.data() + key.size())) {
        values_.removeMember(key);
        markDirty();
    }
}

size_t SettingsStore::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.size();
}

// Empty when saving works. An explicit refusal comes first, then an unreadable file, then the
// failure of the latest write.
std::string SettingsStore::savingProblem() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!refused_.empty()) return refused_;
    if (state_ == LoadState::Unreadable)
        return "the saved game " + path_ + " cannot be read, so it is kept as it is";
    return failed_;
}

void SettingsStore::refuseSaving(const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty refused_ means saving is allowed, so an empty reason needs a text of its own.
    refused_ = why.empty() ? std::string("saving is switched off") : why;
    log("[SettingsStore] not saving to %s: %s", path_.c_str(), refused_.c_str());
}

// Stays true while a background write is under way, until writeDone() records its version.
bool SettingsStore::isDirty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return version_ != written_;
}

// Saves on the calling thread and returns true only when the file holds the current map.
bool SettingsStore::flush() {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied so that the lock can be released before waitFor(), which would otherwise block
        // against writeDone().
        path = path_;
    }
    // A write still queued or under way finishes before this one starts.
    if (!path.empty()) SettingsWriter::instance().waitFor(path);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!mayWrite()) return false;
    // The write just waited for may already have covered the latest change.
    if (version_ == written_) return true;
    const std::string failure = writeFile(path_, serialize(values_));
    if (!failure.empty()) {
        failed_ = failure;
        // Lets flushInBackground() see the map as not handed over, so it tries again.
        queued_ = written_;
        return false;
    }
    written_ = queued_ = version_;
    failed_.clear();
    return true;
}

// Call with mutex_ held, as both flushes do. A refusal is not logged here, because refuseSaving()
// logged it once.
bool SettingsStore::mayWrite() const {
    if (path_.empty()) {
        log("[SettingsStore] flush without a file; nothing saved");
        return false;
    }
    if (state_ == LoadState::Unreadable) {
        log("[SettingsStore] not saving over %s, which could not be read at start", path_.c_str());
        return false;
    }
    return refused_.empty();
}

void SettingsStore::setBackgroundWrites(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    background_ = on;
}

bool SettingsStore::backgroundWrites() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return background_;
}

// True means that no write is known to have failed, not that this copy is on disk; its result
// arrives later through writeDone().
bool SettingsStore::flushInBackground() {
    if (!backgroundWrites()) return flush();
    std::shared_ptr<const Json::Value> copy;
    uint64_t version = 0;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!mayWrite()) return false;
        // Nothing changed since the last copy was handed over, so only the outcome known so far is
        // reported.
        if (version_ == queued_) return failed_.empty();
        // A full copy, so setters can go on changing the map while the writer serializes this one.
        copy = std::make_shared<const Json::Value>(values_);
        version = queued_ = version_;
        path = path_;
    }
    SettingsWriter::instance().submit(this, path, std::move(copy), version);
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_.empty();
}

void SettingsStore::waitForWrites() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path = path_;
    }
    if (!path.empty()) SettingsWriter::instance().waitFor(path);
}

// Runs on the writer thread, with the writer's own mutex released.
void SettingsStore::writeDone(uint64_t version, const std::string& failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure.empty()) {
        written_ = std::max(written_, version);
        failed_.clear();
        return;
    }
    // Suppose version 5 fails while written_ is 3. If queued_ is still 5 it drops back to 3, and
    // the next flush sees a difference and retries; if it is already 7, a newer copy is on its way
    // and nothing is reset.
    failed_ = failure;
    // Nothing newer queued: the next flush hands the map over again.
    if (queued_ == version) queued_ = written_;
}

// Writes a temporary beside the target, syncs it, then renames it over the target, so a crash
// midway leaves the old file whole. Returns an empty string on success, otherwise a sentence for
// savingProblem().
std::string SettingsStore::writeFile(const std::string& path, const std::string& text) {
    fs::path target(path);
    std::error_code ec;
    // An error here is not checked, because creating the temporary below then fails and reports
    // it.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);

    // A name no other writer uses, so two processes never share a half-made
    // file; O_EXCL refuses a leftover of the same name.
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++tmpCount);
    std::string failure;
    auto fail = [&](const char* what, const std::string& file) {
        // Read first, before logging can change it. For the same reason callers run fail() before
        // close() and unlink().
        const int err = errno;
        log("[SettingsStore] cannot %s %s: %s", what, file.c_str(), std::strerror(err));
        failure = std::string("the saved game cannot be written in ") +
                  (target.has_parent_path() ? target.parent_path().string() : std::string(".")) + " (" +
                  std::strerror(err) + ")";
        return failure;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fail("create", tmp);
    // The data must be on disk before the rename, or a power cut could leave the new name on an
    // incomplete file.
    if (!writeAll(fd, text.data(), text.size()) || ::fsync(fd) != 0) {
        fail("write", tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return failure;
    }
    // close() can still report a write error that was delayed until now.
    if (::close(fd) != 0) {
        fail("close", tmp);
        ::unlink(tmp.c_str());
        return failure;
    }
    // rename() swaps the file in one step, so a reader finds either the old contents or the new.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        fail("replace", path);
        ::unlink(tmp.c_str());
        return failure;
    }
    // The rename itself must reach the disk too.
    std::string dir = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return std::string();
}

} // namespace engine
