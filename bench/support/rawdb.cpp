/*
 * Wraps sqlite3 and libpq behind one Connection interface for prepared statements and one
 * BulkWriter interface for bulk loads. Each connection keeps its prepared statements in a list
 * keyed by their SQL text and searched linearly, so a repeated statement is prepared once per
 * connection. Values travel as Raw::Value: SQLite binds them by type, while PostgreSQL sends them
 * as text. A bulk writer is driven as begin, then for each row one value call per column in column
 * order followed by endRow, then end; SQLite steps one INSERT per row, and PostgreSQL buffers COPY
 * text and sends it in chunks of about a megabyte.
 */
#include "rawdb.h"

#include <charconv>
#include <cstring>

namespace Raw {

// Null gives an empty string, which the PostgreSQL run() turns into a null pointer rather than
// sending as text. Real uses std::to_chars without a precision, which gives the shortest text that
// reads back as the same double, e.g. 0.1 becomes "0.1".
std::string Value::toText() const
{
    switch (kind) {
    case Null:
        return {};
    case Int:
        return std::to_string(i);
    case Real: {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
    }
    case Text:
        return s;
    }
    return {};
}

// ---------------------------------------------------------------- SQLite

SqliteConnection::~SqliteConnection()
{
    // Statements are finalized before the close because sqlite3_close refuses with SQLITE_BUSY
    // while prepared statements are still alive.
    for (auto &s : mStatements)
        sqlite3_finalize(s.second);
    if (mDb)
        sqlite3_close(mDb);
}

bool SqliteConnection::open(const QString &file)
{
    // Opens read-write without SQLITE_OPEN_CREATE, so a missing file fails here instead of
    // creating an empty database; a handle returned alongside a failure stays in mDb and is closed
    // by the destructor.
    if (sqlite3_open_v2(file.toUtf8().constData(), &mDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A null handle means SQLite could not even allocate the connection object.
        mError = mDb ? sqlite3_errmsg(mDb) : "out of memory";
        return false;
    }
    // Waits up to 10 s on a locked database before a statement fails with SQLITE_BUSY.
    sqlite3_busy_timeout(mDb, 10000);
    return exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL");
}

bool SqliteConnection::exec(const std::string &sql)
{
    char *msg = nullptr;
    if (sqlite3_exec(mDb, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        // The message from sqlite3_exec is preferred; SQLite allocates it, so it is released with
        // sqlite3_free, which also accepts null.
        mError = msg ? msg : sqlite3_errmsg(mDb);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

sqlite3_stmt *SqliteConnection::statement(const std::string &sql)
{
    // Matches on the exact SQL text, so the same statement written with different spacing is
    // prepared again as a separate entry.
    for (auto &s : mStatements)
        if (s.first == sql)
            return s.second;
    sqlite3_stmt *stmt = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times; it stays in
    // mStatements until the destructor.
    if (sqlite3_prepare_v3(mDb, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        mError = sqlite3_errmsg(mDb);
        return nullptr;
    }
    mStatements.emplace_back(sql, stmt);
    return stmt;
}

bool SqliteConnection::run(const std::string &sql, const std::vector<Value> &values, std::vector<Row> *rows)
{
    sqlite3_stmt *stmt = statement(sql);
    if (!stmt)
        return false;
    // Parameters are numbered from 1 in the order of values.
    int n = 1;
    for (const Value &v : values) {
        switch (v.kind) {
        case Value::Null: sqlite3_bind_null(stmt, n); break;
        case Value::Int: sqlite3_bind_int64(stmt, n, v.i); break;
        case Value::Real: sqlite3_bind_double(stmt, n, v.d); break;
        // SQLITE_STATIC means SQLite does not copy the text, so the bound pointer refers into
        // values; this works because the bindings are cleared before run returns.
        case Value::Text: sqlite3_bind_text(stmt, n, v.s.data(), int(v.s.size()), SQLITE_STATIC); break;
        }
        ++n;
    }
    // rows is cleared up front, so a statement that returns nothing leaves an empty vector rather
    // than an earlier result.
    if (rows)
        rows->clear();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Without rows the statement is still stepped to the end, so an UPDATE or INSERT
        // completes.
        if (!rows)
            continue;
        Row row;
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            // Every column is read as text; NULL becomes an empty string, so a Row cannot tell
            // NULL from '', and numbers are converted, e.g. integer 42 arrives as "42".
            const unsigned char *t = sqlite3_column_text(stmt, c);
            row.cells.emplace_back(t ? reinterpret_cast<const char *>(t) : "");
        }
        rows->push_back(std::move(row));
    }
    // Any code other than SQLITE_DONE, such as busy or a constraint error, counts as failure.
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        mError = sqlite3_errmsg(mDb);
    // Reset and clear run on success and failure alike, so the cached statement is ready for the
    // next call and no longer points into values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

// ---------------------------------------------------------------- PostgreSQL

namespace {

// "?" placeholders to "$1".."$n", outside quoted text.
std::string numberPlaceholders(const std::string &sql)
{
    std::string out;
    bool quoted = false;
    int n = 0;
    // A single quote toggles the quoted state, so a doubled quote inside a literal toggles twice
    // and stays quoted. Example: "SELECT ? WHERE a = '?'" becomes "SELECT $1 WHERE a = '?'".
    for (char c : sql) {
        if (c == '\'')
            quoted = !quoted;
        if (c == '?' && !quoted)
            out += '$' + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

} // namespace

PgConnection::~PgConnection()
{
    if (mConn)
        PQfinish(mConn);
}

bool PgConnection::open(const QString &server, const QString &database, const QString &user)
{
    // Splits at the last colon, so "host:5432" gives host "host" and port "5432", and
    // "/socket/dir:5432" gives the socket directory and port; with no colon, or only a leading
    // one, the whole text stays the host.
    QString host = server.trimmed();
    QString port;
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon > 0) {
        port = host.mid(colon + 1);
        host.truncate(colon);
    }
    const QByteArray h = host.toUtf8(), p = port.toUtf8(), d = database.toUtf8(), u = user.toUtf8();
    const char *keys[] = {"host", "port", "dbname", "user", nullptr};
    // An empty port or user is passed as a null pointer so libpq uses its defaults; the lists end
    // with nullptr as libpq requires.
    const char *vals[] = {h.constData(), p.isEmpty() ? nullptr : p.constData(), d.constData(),
                          u.isEmpty() ? nullptr : u.constData(), nullptr};
    // An expand_dbname of 0 makes libpq treat the database value as a plain name, not as a
    // connection string.
    mConn = PQconnectdbParams(keys, vals, 0);
    // libpq returns a connection object even when connecting fails; mConn keeps it and the
    // destructor finishes it.
    if (PQstatus(mConn) != CONNECTION_OK) {
        mError = PQerrorMessage(mConn);
        return false;
    }
    // Raises the notice threshold so libpq's notice processor does not print messages below
    // warning level.
    return exec("SET client_min_messages TO warning");
}

bool PgConnection::exec(const std::string &sql)
{
    PGresult *r = PQexec(mConn, sql.c_str());
    const ExecStatusType st = PQresultStatus(r);
    // Both a command result and a query result count as success.
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok)
        mError = PQresultErrorMessage(r);
    PQclear(r);
    return ok;
}

bool PgConnection::run(const std::string &sql, const std::vector<Value> &values, std::vector<Row> *rows)
{
    const std::string *name = nullptr;
    // The key is the text with "?" marks, not the numbered text sent to the server.
    for (auto &p : mPrepared)
        if (p.first == sql)
            name = &p.second;
    if (!name) {
        // Names follow the list length (raw0, raw1, ...), so each new statement on this connection
        // gets an unused name.
        const std::string stmtName = "raw" + std::to_string(mPrepared.size());
        // nParams 0 leaves every parameter type for the server to infer from the statement.
        PGresult *r = PQprepare(mConn, stmtName.c_str(), numberPlaceholders(sql).c_str(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            mError = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok)
            return false;
        mPrepared.emplace_back(sql, stmtName);
        name = &mPrepared.back().second;
    }
    // texts is reserved to values.size() so that push_back never reallocates and the c_str()
    // pointers already stored in params stay valid.
    std::vector<std::string> texts;
    texts.reserve(values.size());
    std::vector<const char *> params;
    for (const Value &v : values) {
        texts.push_back(v.toText());
        // A null pointer is how libpq sends SQL NULL.
        params.push_back(v.kind == Value::Null ? nullptr : texts.back().c_str());
    }
    // Null lengths and formats send every parameter as null-terminated text, and resultFormat 0
    // returns the result as text.
    PGresult *r = PQexecPrepared(mConn, name->c_str(), int(params.size()), params.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok)
        mError = PQresultErrorMessage(r);
    if (rows) {
        rows->clear();
        // On failure rows stays empty. PQgetvalue gives an empty string for NULL, so here too NULL
        // and '' look the same.
        for (int i = 0; ok && i < PQntuples(r); ++i) {
            Row row;
            for (int c = 0; c < PQnfields(r); ++c)
                row.cells.emplace_back(PQgetvalue(r, i, c));
            rows->push_back(std::move(row));
        }
    }
    PQclear(r);
    return ok;
}

bool PgConnection::copyBegin(const std::string &table, const std::vector<std::string> &columns)
{
    // Table and column names are inserted unquoted, so they must be plain identifiers.
    std::string sql = "COPY " + table + " (";
    for (size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + columns[i];
    sql += ") FROM STDIN";
    PGresult *r = PQexec(mConn, sql.c_str());
    // PGRES_COPY_IN means the server is now waiting for data; any other status leaves the
    // connection outside COPY.
    const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    if (!ok)
        mError = PQresultErrorMessage(r);
    PQclear(r);
    return ok;
}

bool PgConnection::copyData(const std::string &chunk)
{
    // On a blocking connection PQputCopyData returns 1 once the data is queued and -1 on error.
    if (PQputCopyData(mConn, chunk.data(), int(chunk.size())) != 1) {
        mError = PQerrorMessage(mConn);
        return false;
    }
    return true;
}

bool PgConnection::copyEnd()
{
    // Ends the stream without an error message, which asks the server to finish the COPY.
    if (PQputCopyEnd(mConn, nullptr) != 1) {
        mError = PQerrorMessage(mConn);
        return false;
    }
    bool ok = true;
    // Results are read until PQgetResult returns null so the connection is free for the next
    // command; any result that is not OK, such as a constraint violation, fails the whole COPY.
    while (PGresult *r = PQgetResult(mConn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            ok = false;
            mError = PQresultErrorMessage(r);
        }
        PQclear(r);
    }
    return ok;
}

// ---------------------------------------------------------------- bulk writers

namespace {

// Binds each value as it arrives and steps the INSERT at endRow; it starts no transaction of its
// own, so the caller's BEGIN/COMMIT decides how many rows share one sync.
class SqliteBulk : public BulkWriter
{
public:
    explicit SqliteBulk(SqliteConnection &c) : mConn(c) {}
    bool begin(const std::string &table, const std::vector<std::string> &columns) override
    {
        // Example: table t with columns a and b gives "INSERT INTO t (a, b) VALUES (?, ?)"; the
        // connection caches it, so a later begin() for the same table reuses the prepared
        // statement.
        std::string sql = "INSERT INTO " + table + " (";
        std::string marks;
        for (size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ", " : "") + columns[i];
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        mStmt = mConn.statement(sql);
        mColumn = 0;
        if (!mStmt)
            error = mConn.error();
        return mStmt != nullptr;
    }
    // mColumn counts this row's binds from 1, matching SQLite's parameter numbers, so value calls
    // must follow the column order given to begin().
    void integer(long long v) override { sqlite3_bind_int64(mStmt, ++mColumn, v); }
    void real(double v) override { sqlite3_bind_double(mStmt, ++mColumn, v); }
    void text(std::string_view v) override
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, because the view may point into a temporary
        // that is gone before endRow steps.
        sqlite3_bind_text(mStmt, ++mColumn, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void null() override { sqlite3_bind_null(mStmt, ++mColumn); }
    bool endRow() override
    {
        mColumn = 0;
        const int rc = sqlite3_step(mStmt);
        // Reset comes before the error check so the statement can run again; the bindings are kept
        // and are overwritten by the next row's values.
        sqlite3_reset(mStmt);
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(mConn.handle());
            return false;
        }
        return true;
    }
    // Nothing to send: each row was already written at endRow.
    bool end() override { return true; }

private:
    SqliteConnection &mConn;
    sqlite3_stmt *mStmt = nullptr;
    int mColumn = 0;
};

// Builds COPY text format in mBuffer, with values separated by tabs, rows ended by a newline and
// NULL written as backslash-N. Example: integer 7, the text a<tab>b and a null become 7, tab, a
// backslash-t b, tab, backslash-N, newline.
class PgBulk : public BulkWriter
{
public:
    explicit PgBulk(PgConnection &c) : mConn(c) {}
    bool begin(const std::string &table, const std::vector<std::string> &columns) override
    {
        // Drops anything left from an earlier table that failed, so those rows are not sent with
        // this one.
        mBuffer.clear();
        mFirst = true;
        if (!mConn.copyBegin(table, columns)) {
            error = mConn.error();
            return false;
        }
        return true;
    }
    void integer(long long v) override
    {
        separator();
        mBuffer += std::to_string(v);
    }
    void real(double v) override
    {
        separator();
        // Uses the same shortest round-trip text as Value::toText, so the server reads back the
        // same double.
        mBuffer += Value(v).toText();
    }
    void text(std::string_view v) override
    {
        separator();
        // Backslash, tab, newline and carriage return are escaped because COPY would otherwise
        // read them as escapes, separators or row ends; other bytes, including UTF-8 text, pass
        // through unchanged.
        for (char c : v) {
            switch (c) {
            case '\\': mBuffer += "\\\\"; break;
            case '\t': mBuffer += "\\t"; break;
            case '\n': mBuffer += "\\n"; break;
            case '\r': mBuffer += "\\r"; break;
            default: mBuffer += c;
            }
        }
    }
    void null() override
    {
        separator();
        mBuffer += "\\N";
    }
    bool endRow() override
    {
        mBuffer += '\n';
        mFirst = true;
        // Sends once the buffer passes 1 << 20 = 1048576 bytes, which keeps memory bounded while
        // still sending large chunks.
        if (mBuffer.size() > (1 << 20))
            return flush();
        return true;
    }
    bool end() override
    {
        // The last partial chunk must be sent before PQputCopyEnd, or its rows would never reach
        // the server.
        if (!flush())
            return false;
        if (!mConn.copyEnd()) {
            error = mConn.error();
            return false;
        }
        return true;
    }

private:
    void separator()
    {
        // mFirst is true at the start of each row, so the first value gets no leading tab.
        if (!mFirst)
            mBuffer += '\t';
        mFirst = false;
    }
    bool flush()
    {
        // An empty buffer sends nothing; after a failure the buffer is kept, not cleared.
        if (!mBuffer.empty() && !mConn.copyData(mBuffer)) {
            error = mConn.error();
            return false;
        }
        mBuffer.clear();
        return true;
    }

    PgConnection &mConn;
    std::string mBuffer;
    bool mFirst = true;
};

} // namespace

std::unique_ptr<BulkWriter> bulkWriter(Connection &connection)
{
    // Picks the writer by isSQLite() and downcasts, so the connection must be the matching
    // concrete class; it must also outlive the writer, which holds a reference to it.
    if (connection.isSQLite())
        return std::make_unique<SqliteBulk>(static_cast<SqliteConnection &>(connection));
    return std::make_unique<PgBulk>(static_cast<PgConnection &>(connection));
}

} // namespace Raw
