#include "Database.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <mutex>
#include <thread>

namespace db {

namespace {

// A conflict with another transaction: worth trying again.
struct Conflict : Error {
    using Error::Error;
};

int64_t toI64(const std::optional<std::string>& v) {
    if (!v || v->empty()) return 0;
    return std::strtoll(v->c_str(), nullptr, 10);
}

// ---------------------------------------------------------------- SQLite

// "$1" -> "?1": SQLite's own numbered parameters.
std::string sqliteWords(const char* sql) {
    std::string out(sql);
    for (char& c : out)
        if (c == '$') c = '?';
    return out;
}

class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override {
        for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    Rows run(const char* sql, const Params& params) override {
        sqlite3_stmt* stmt = prepared(sql);
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};
        for (size_t i = 0; i < params.size(); ++i) {
            const Param& p = params[i];
            const int at = static_cast<int>(i + 1);
            switch (p.kind) {
            case Param::Kind::Null: sqlite3_bind_null(stmt, at); break;
            case Param::Kind::Int: sqlite3_bind_int64(stmt, at, p.i); break;
            case Param::Kind::Real: sqlite3_bind_double(stmt, at, p.r); break;
            case Param::Kind::Text:
                sqlite3_bind_text(stmt, at, p.s.data(), static_cast<int>(p.s.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        Rows out;
        const int columns = sqlite3_column_count(stmt);
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(rc);
            auto& row = out.rows.emplace_back(columns);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) continue;
                const unsigned char* t = sqlite3_column_text(stmt, c);
                row[c] = std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt, c));
            }
        }
        out.changed = sqlite3_changes(db_);
        return out;
    }

    void script(const char* sql) override {
        char* msg = nullptr;
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
        const std::string why = msg ? msg : "";
        sqlite3_free(msg);
        if (rc != SQLITE_OK) fail(rc, why);
    }

private:
    sqlite3_stmt* prepared(const char* sql) {
        auto it = cache_.find(sql);
        if (it != cache_.end()) return it->second;
        const std::string words = sqliteWords(sql);
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v2(db_, words.c_str(), -1, &stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        cache_[sql] = stmt;
        return stmt;
    }
    [[noreturn]] void fail(int rc, std::string why = std::string()) {
        if (why.empty()) why = sqlite3_errmsg(db_);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) throw Conflict("database busy: " + why);
        throw Error("sqlite: " + why);
    }

    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_; // by their text
};

class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(std::string path) : path_(std::move(path)) { setPoolSize(1); }
    Engine engine() const override { return Engine::Sqlite; }

protected:
    std::unique_ptr<Connection> connect() override {
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string why = h ? sqlite3_errmsg(h) : "out of memory";
            sqlite3_close(h);
            throw Error("cannot open " + path_ + ": " + why);
        }
        // Other processes on the same file: wait for their writes.
        sqlite3_busy_timeout(h, 5000);
        auto c = std::make_unique<SqliteConnection>(h);
        // WAL: readers never wait for the writer; an answered write is in
        // the file even when the process is killed right after.
        c->script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;");
        return c;
    }

private:
    std::string path_;
};

// ---------------------------------------------------------------- PostgreSQL

void quietNotices(void*, const char*) {}

class PgConnection : public Connection {
public:
    explicit PgConnection(PGconn* c) : conn_(c) { PQsetNoticeProcessor(conn_, quietNotices, nullptr); }
    ~PgConnection() override { PQfinish(conn_); }

    Rows run(const char* sql, const Params& params) override {
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const Param& p = params[i];
            switch (p.kind) {
            case Param::Kind::Null: values[i] = nullptr; continue;
            case Param::Kind::Int: texts[i] = std::to_string(p.i); break;
            case Param::Kind::Real: {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.17g", p.r);
                texts[i] = buf;
                break;
            }
            case Param::Kind::Text: texts[i] = p.s; break;
            }
            values[i] = texts[i].c_str();
        }
        // Each statement is prepared once per connection (parsed and
        // planned once), then only executed.
        auto it = prepared_.find(sql);
        if (it == prepared_.end()) {
            const std::string name = "s" + std::to_string(prepared_.size() + 1);
            PGresult* made = PQprepare(conn_, name.c_str(), sql, static_cast<int>(params.size()), nullptr);
            Result holdMade{made};
            check(made);
            it = prepared_.emplace(sql, name).first;
        }
        PGresult* res = PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(params.size()), values.data(),
                                       nullptr, nullptr, 0);
        Result hold{res};
        check(res);
        Rows out;
        const int n = PQntuples(res), columns = PQnfields(res);
        out.rows.reserve(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) {
            auto& row = out.rows.emplace_back(columns);
            for (int c = 0; c < columns; ++c)
                if (!PQgetisnull(res, r, c)) row[c] = std::string(PQgetvalue(res, r, c), PQgetlength(res, r, c));
        }
        const char* tuples = PQcmdTuples(res);
        out.changed = tuples && *tuples ? std::strtoll(tuples, nullptr, 10) : 0;
        return out;
    }

    void script(const char* sql) override {
        PGresult* res = PQexec(conn_, sql);
        Result hold{res};
        check(res);
    }

    bool broken() const override { return PQstatus(conn_) != CONNECTION_OK; }

private:
    struct Result {
        PGresult* r;
        ~Result() { PQclear(r); }
    };
    void check(PGresult* res) {
        const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return;
        const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
        std::string why = res ? PQresultErrorMessage(res) : PQerrorMessage(conn_);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        // 40001 serialization failure, 40P01 deadlock: the transaction may
        // simply be tried again.
        if (state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0))
            throw Conflict("postgresql: " + why);
        throw Error("postgresql: " + why);
    }
    PGconn* conn_;
    std::unordered_map<std::string, std::string> prepared_; // statement text -> its name
};

class PgDatabase : public Database {
public:
    PgDatabase(std::string address, int connections) : address_(std::move(address)) { setPoolSize(connections); }
    Engine engine() const override { return Engine::Postgres; }

protected:
    std::unique_ptr<Connection> connect() override {
        PGconn* c = PQconnectdb(address_.c_str());
        if (!c || PQstatus(c) != CONNECTION_OK) {
            std::string why = c ? PQerrorMessage(c) : "out of memory";
            while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
            PQfinish(c);
            throw Error("cannot connect to PostgreSQL: " + why);
        }
        return std::make_unique<PgConnection>(c);
    }

private:
    std::string address_;
};

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The connection and database of this thread's open transaction.
struct Open {
    Database* db = nullptr;
    Connection* conn = nullptr;
};
thread_local Open tOpen;

} // namespace

// ---------------------------------------------------------------- Rows

int64_t Rows::i64(size_t row, size_t col) const { return toI64(rows.at(row).at(col)); }
double Rows::real(size_t row, size_t col) const {
    const auto& v = rows.at(row).at(col);
    return v && !v->empty() ? std::strtod(v->c_str(), nullptr) : 0.0;
}
std::string Rows::text(size_t row, size_t col) const {
    const auto& v = rows.at(row).at(col);
    return v ? *v : std::string();
}

// ---------------------------------------------------------------- Database

struct Database::Sync {
    std::mutex mutex;
    std::condition_variable freed;
};

Database::Database() : sync_(std::make_shared<Sync>()) {}

std::unique_ptr<Database> Database::open(const std::string& address, std::string& error, int connections) {
    std::unique_ptr<Database> d;
    if (startsWith(address, "postgresql://") || startsWith(address, "postgres://")) {
        d = std::make_unique<PgDatabase>(address, connections);
    } else {
        const std::string path = startsWith(address, "sqlite:") ? address.substr(7) : address;
        if (path.empty()) {
            error = "no SQLite file named";
            return nullptr;
        }
        d = std::make_unique<SqliteDatabase>(path);
    }
    try {
        d->give(d->take()); // the first connection, made now: errors show at start
    } catch (const Error& e) {
        error = e.what();
        return nullptr;
    }
    return d;
}

std::string Database::printable(const std::string& address) {
    if (!(startsWith(address, "postgresql://") || startsWith(address, "postgres://"))) return address;
    // scheme://user:password@host -> scheme://user@host; "password=" in the query too.
    std::string out = address;
    const size_t scheme = out.find("://") + 3;
    const size_t at = out.find('@', scheme);
    const size_t colon = out.find(':', scheme);
    if (at != std::string::npos && colon != std::string::npos && colon < at) out.erase(colon, at - colon);
    const size_t pw = out.find("password=");
    if (pw != std::string::npos) {
        const size_t end = out.find('&', pw);
        out.replace(pw, end == std::string::npos ? std::string::npos : end - pw, "password=***");
    }
    return out;
}

std::unique_ptr<Connection> Database::take() {
    std::unique_lock<std::mutex> lock(sync_->mutex);
    for (;;) {
        while (!idle_.empty()) {
            std::unique_ptr<Connection> c = std::move(idle_.back());
            idle_.pop_back();
            if (!c->broken()) return c;
            --made_;
        }
        if (made_ < poolSize_) {
            ++made_;
            lock.unlock();
            try {
                return connect();
            } catch (...) {
                lock.lock();
                --made_;
                sync_->freed.notify_one();
                throw;
            }
        }
        sync_->freed.wait(lock);
    }
}

void Database::give(std::unique_ptr<Connection> c) {
    std::lock_guard<std::mutex> lock(sync_->mutex);
    if (c && !c->broken()) {
        idle_.push_back(std::move(c));
    } else {
        // One dropped connection: the database went away or restarted, so
        // the idle ones are stale too; new ones are made as needed.
        made_ -= 1 + static_cast<int>(idle_.size());
        idle_.clear();
    }
    sync_->freed.notify_all();
}

class Database::Lease {
public:
    explicit Lease(Database& d) : d_(d), c_(d.take()) {}
    ~Lease() { d_.give(std::move(c_)); }
    Connection& operator*() { return *c_; }
    Connection* get() { return c_.get(); }

private:
    Database& d_;
    std::unique_ptr<Connection> c_;
};

Rows Database::run(const Sql& sql, const Params& params) {
    if (tOpen.db == this) return tOpen.conn->run(sql.in(engine()), params);
    for (int attempt = 0;; ++attempt) {
        Lease c(*this);
        try {
            return (*c).run(sql.in(engine()), params);
        } catch (const Error&) {
            // A connection the database dropped (a restart) is replaced
            // once; a statement that failed on a sound one fails.
            if (attempt > 0 || !(*c).broken()) throw;
        }
    }
}

void Database::script(const Sql& sql) {
    if (tOpen.db == this) return tOpen.conn->script(sql.in(engine()));
    Lease c(*this);
    (*c).script(sql.in(engine()));
}

void Database::transaction(const std::function<void()>& body) {
    if (tOpen.db == this) {
        body(); // already inside one: it joins
        return;
    }
    static const Sql kBegin("BEGIN IMMEDIATE", "BEGIN");
    for (int attempt = 0;; ++attempt) {
        Lease c(*this);
        tOpen = {this, c.get()};
        try {
            (*c).run(kBegin.in(engine()), {});
            body();
            (*c).run("COMMIT", {});
            tOpen = {};
            return;
        } catch (const Conflict&) {
            try {
                (*c).run("ROLLBACK", {});
            } catch (...) {
            }
            tOpen = {};
            if (attempt >= 8) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(1 << std::min(attempt, 6)));
        } catch (...) {
            try {
                (*c).run("ROLLBACK", {});
            } catch (...) {
            }
            tOpen = {};
            throw;
        }
    }
}

bool Database::ping() {
    try {
        run("SELECT 1");
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace db
