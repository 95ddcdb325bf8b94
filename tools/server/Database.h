#pragma once
// The development service's database connection: SQLite (one file, the
// embedded default) or PostgreSQL (through libpq), chosen by the address:
//
//   sqlite:PATH  or a plain PATH      an SQLite file (made when missing)
//   postgresql://... / postgres://... a PostgreSQL database (libpq's URI)
//
// Statements are written once with $1, $2 ... parameters; a statement whose
// words differ between the two engines gives both texts side by side (Sql),
// so the difference lives in one place. A PostgreSQL database is used
// through a small pool of connections; SQLite through one connection per
// process (SQLite lets one writer in at a time anyway; other processes on
// the same file wait for it).
//
// Failures throw db::Error; the HTTP layer turns them into a short 503.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace db {

enum class Engine { Sqlite, Postgres };

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A bound parameter: an integer, a real, a text or null.
struct Param {
    enum class Kind { Null, Int, Real, Text };
    Kind kind = Kind::Null;
    int64_t i = 0;
    double r = 0;
    std::string s;
    Param() = default;
    Param(int64_t v) : kind(Kind::Int), i(v) {}
    Param(int v) : kind(Kind::Int), i(v) {}
    Param(double v) : kind(Kind::Real), r(v) {}
    Param(std::string v) : kind(Kind::Text), s(std::move(v)) {}
    Param(const char* v) : kind(Kind::Text), s(v) {}
};
using Params = std::vector<Param>;

// Rows of an answer, each column as text (null: no value).
struct Rows {
    std::vector<std::vector<std::optional<std::string>>> rows;
    int64_t changed = 0; // rows an INSERT, UPDATE or DELETE touched
    size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
    int64_t i64(size_t row, size_t col) const;
    double real(size_t row, size_t col) const;
    std::string text(size_t row, size_t col) const;
    bool null(size_t row, size_t col) const { return !rows.at(row).at(col).has_value(); }
};

// One statement: the same words for both engines, or each engine's own.
struct Sql {
    const char* sqlite;
    const char* postgres; // null: the same as for SQLite
    Sql(const char* both) : sqlite(both), postgres(nullptr) {}
    Sql(const char* forSqlite, const char* forPostgres) : sqlite(forSqlite), postgres(forPostgres) {}
    const char* in(Engine e) const { return e == Engine::Postgres && postgres ? postgres : sqlite; }
};

class Connection {
public:
    virtual ~Connection() = default;
    // Runs one statement; throws Error.
    virtual Rows run(const char* sql, const Params& params) = 0;
    // Runs several statements without parameters (schema texts).
    virtual void script(const char* sql) = 0;
    // A broken connection is replaced before its next use.
    virtual bool broken() const { return false; }
};

class Database {
public:
    virtual ~Database() = default;
    // Opens the database an address names (see above); null with `error`.
    // `connections` is the pool's size for PostgreSQL.
    static std::unique_ptr<Database> open(const std::string& address, std::string& error, int connections = 8);
    // The address with any password left out (for log lines).
    static std::string printable(const std::string& address);

    virtual Engine engine() const = 0;

    // Runs a statement on a free connection, or on this thread's open
    // transaction when there is one.
    Rows run(const Sql& sql, const Params& params = {});
    // Runs `body` inside one transaction on one connection: every run() of
    // this thread in it takes part. Committed when `body` returns, rolled
    // back when it throws (the exception goes on). A transaction the
    // engine refused for a conflict with another is tried again.
    void transaction(const std::function<void()>& body);
    // Runs several statements without parameters (schema texts), on this
    // thread's open transaction when there is one.
    void script(const Sql& sql);
    // Whether a trivial statement goes through now.
    bool ping();

protected:
    virtual std::unique_ptr<Connection> connect() = 0;
    void setPoolSize(int n) { poolSize_ = n < 1 ? 1 : n; }

private:
    class Lease;
    std::unique_ptr<Connection> take();
    void give(std::unique_ptr<Connection> c);

    int poolSize_ = 1;
    int made_ = 0;
    std::vector<std::unique_ptr<Connection>> idle_;
    struct Sync;
    std::shared_ptr<Sync> sync_;

public:
    Database();
};

} // namespace db
