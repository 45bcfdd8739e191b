#pragma once

// Thin wrappers over the engines' own C APIs (sqlite3, libpq): the bulk loader of the data
// generator writes through them, and the sale benchmark issues the save's statements through
// them to measure the engine's floor without the program's layers.

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QString>

#include <cstdlib>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Raw {

// One bound value, kept as the text or number the engine is given.
struct Value {
    enum Kind { Null, Int, Real, Text } kind = Null;
    long long i = 0;
    double d = 0;
    std::string s;
    Value() = default;
    Value(int v) : kind(Int), i(v) {}
    Value(long long v) : kind(Int), i(v) {}
    Value(double v) : kind(Real), d(v) {}
    Value(std::string v) : kind(Text), s(std::move(v)) {}
    Value(const char *v) : kind(Text), s(v) {}
    // Shortest text that reads back as the same number.
    std::string toText() const;
};

// A result row, read as text (libpq) or by column type (sqlite3).
struct Row {
    std::vector<std::string> cells;
    double number(size_t i) const { return i < cells.size() ? std::strtod(cells[i].c_str(), nullptr) : 0; }
    long long integer(size_t i) const { return i < cells.size() ? std::strtoll(cells[i].c_str(), nullptr, 10) : 0; }
};

// Statements are prepared once per connection and kept, as a program built on the C API would.
class Connection
{
public:
    virtual ~Connection() = default;
    // Runs a prepared statement (`sql` with "?" placeholders; the PostgreSQL side numbers them).
    // Fills `rows` with what it returns. False with error() set when it fails.
    virtual bool run(const std::string &sql, const std::vector<Value> &values, std::vector<Row> *rows = nullptr) = 0;
    // A statement without values, not kept (BEGIN, COMMIT, settings).
    virtual bool exec(const std::string &sql) = 0;
    virtual bool isSQLite() const = 0;
    std::string error() const { return mError; }

protected:
    std::string mError;
};

class SqliteConnection : public Connection
{
public:
    ~SqliteConnection() override;
    // Opens the file as the program does: WAL, synchronous=FULL, a busy timeout.
    bool open(const QString &file);
    bool run(const std::string &sql, const std::vector<Value> &values, std::vector<Row> *rows = nullptr) override;
    bool exec(const std::string &sql) override;
    bool isSQLite() const override { return true; }
    sqlite3 *handle() const { return mDb; }
    sqlite3_stmt *statement(const std::string &sql);

private:
    sqlite3 *mDb = nullptr;
    std::vector<std::pair<std::string, sqlite3_stmt *>> mStatements;
};

class PgConnection : public Connection
{
public:
    ~PgConnection() override;
    // server: "host", "host:port" or "/socket/dir:port", as boot.ini names it.
    bool open(const QString &server, const QString &database, const QString &user);
    bool run(const std::string &sql, const std::vector<Value> &values, std::vector<Row> *rows = nullptr) override;
    bool exec(const std::string &sql) override;
    bool isSQLite() const override { return false; }
    PGconn *handle() const { return mConn; }

    // COPY ... FROM STDIN in text format.
    bool copyBegin(const std::string &table, const std::vector<std::string> &columns);
    bool copyData(const std::string &chunk);
    bool copyEnd();

private:
    PGconn *mConn = nullptr;
    std::vector<std::pair<std::string, std::string>> mPrepared; // sql -> statement name
};

// Writes rows of one table after another as fast as the engine takes them: one prepared
// INSERT per table on SQLite (inside the caller's transaction), COPY on PostgreSQL.
class BulkWriter
{
public:
    virtual ~BulkWriter() = default;
    virtual bool begin(const std::string &table, const std::vector<std::string> &columns) = 0;
    virtual void integer(long long v) = 0;
    virtual void real(double v) = 0;
    virtual void text(std::string_view v) = 0;
    virtual void null() = 0;
    virtual bool endRow() = 0;
    virtual bool end() = 0;
    std::string error;
};

std::unique_ptr<BulkWriter> bulkWriter(Connection &connection);

} // namespace Raw
