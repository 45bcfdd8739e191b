#include "platform/core/databaselink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlDriverCreator>
#include <QSqlDriverPlugin>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QTimer>

#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

const QString kReconnected = QStringLiteral("数据库连接已断开，已重新连接，请再试一次");
const QString kCannotConnect = QStringLiteral("无法连接数据库：");

struct ThreadState {
    QString note;
    quint64 notes = 0; // notes made so far
    quint64 losses = 0;
};

// A connection is used by the thread that opened it only (tests run two workstations on two
// threads), so what waits to be reported belongs to the thread.
ThreadState &threadState()
{
    thread_local ThreadState s;
    return s;
}

// Qt's own PostgreSQL driver. The name "QPSQL" stands for the link once it is installed, so
// the link loads the driver from its plugin file.
QSqlDriverPlugin *postgresPlugin()
{
    static QSqlDriverPlugin *const plugin = []() -> QSqlDriverPlugin * {
        for (const QString &dir : QCoreApplication::libraryPaths()) {
            const QString file = dir + QStringLiteral("/sqldrivers/libqsqlpsql.so");
            if (!QFileInfo::exists(file))
                continue;
            QPluginLoader loader(file);
            if (auto *p = qobject_cast<QSqlDriverPlugin *>(loader.instance()))
                return p;
        }
        return nullptr;
    }();
    return plugin;
}

// What a statement is, as far as running it again goes.
enum class Kind {
    Read,  // changes nothing: may run again on a new session when no transaction is open
    Begin, // starts a transaction
    End,   // ends one (COMMIT, ROLLBACK)
    Other, // a write or a session setting: never run again by the link
};

Kind kindOf(const QString &sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    for (;;) {
        while (i < n && sql.at(i).isSpace())
            ++i;
        if (sql.mid(i, 2) == u"--") {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (sql.mid(i, 2) == u"/*") {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && (sql.at(j).isLetter() || sql.at(j) == u'_'))
        ++j;
    const QString word = sql.mid(i, j - i).toUpper();
    if (word == u"SELECT" || word == u"SHOW" || word == u"VALUES" || word == u"TABLE")
        return Kind::Read;
    if (word == u"WITH") {
        // A WITH may carry a data-changing part.
        static const QRegularExpression writes(QStringLiteral("\\b(INSERT|UPDATE|DELETE|MERGE)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        return writes.match(sql).hasMatch() ? Kind::Other : Kind::Read;
    }
    if (word == u"BEGIN" || word == u"START")
        return Kind::Begin;
    if (word == u"COMMIT" || word == u"ROLLBACK" || word == u"END" || word == u"ABORT")
        return Kind::End;
    return Kind::Other;
}

class LinkDriver final : public QSqlDriver
{
public:
    LinkDriver() = default;
    ~LinkDriver() override = default;

    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
              const QString &options) override
    {
        mDatabase = db;
        mUser = user;
        mPassword = password;
        mHost = host;
        mPort = port;
        mOptions = options;
        mLostInTransaction = false;
        const bool ok = connectInner();
        setOpen(ok);
        setOpenError(!ok);
        setLastError(ok ? QSqlError() : mInnerError);
        return ok;
    }

    void close() override
    {
        mInner.reset();
        ++mGeneration;
        mLostInTransaction = false;
        mInTransaction = false;
        setOpen(false);
        setOpenError(false);
    }

    QSqlResult *createResult() const override;

    bool hasFeature(DriverFeature f) const override
    {
        if (mInner && mInner->isOpen())
            return mInner->hasFeature(f);
        switch (f) {
        case Transactions:
        case QuerySize:
        case BLOB:
        case Unicode:
        case PreparedQueries:
        case PositionalPlaceholders:
        case LastInsertId:
        case LowPrecisionNumbers:
        case EventNotifications:
        case MultipleResultSets:
            return true;
        default:
            return false;
        }
    }

    QVariant handle() const override { return mInner ? mInner->handle() : QVariant(); }

    bool beginTransaction() override { return driverStep(Kind::Begin, [this] { return mInner->beginTransaction(); }); }
    bool commitTransaction() override { return driverStep(Kind::End, [this] { return mInner->commitTransaction(); }); }
    bool rollbackTransaction() override { return driverStep(Kind::End, [this] { return mInner->rollbackTransaction(); }); }

    QStringList tables(QSql::TableType type) const override
    {
        return metaRead<QStringList>([&] { return mInner->tables(type); });
    }
    QSqlIndex primaryIndex(const QString &table) const override
    {
        return metaRead<QSqlIndex>([&] { return mInner->primaryIndex(table); });
    }
    QSqlRecord record(const QString &table) const override
    {
        return metaRead<QSqlRecord>([&] { return mInner->record(table); });
    }

    QString formatValue(const QSqlField &field, bool trimStrings) const override
    {
        return mInner ? mInner->formatValue(field, trimStrings) : QSqlDriver::formatValue(field, trimStrings);
    }
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override
    {
        return mInner ? mInner->escapeIdentifier(identifier, type) : QSqlDriver::escapeIdentifier(identifier, type);
    }
    QString sqlStatement(StatementType type, const QString &table, const QSqlRecord &rec, bool preparedStatement) const override
    {
        return mInner ? mInner->sqlStatement(type, table, rec, preparedStatement)
                      : QSqlDriver::sqlStatement(type, table, rec, preparedStatement);
    }
    bool isIdentifierEscaped(const QString &identifier, IdentifierType type) const override
    {
        return mInner ? mInner->isIdentifierEscaped(identifier, type) : QSqlDriver::isIdentifierEscaped(identifier, type);
    }
    QString stripDelimiters(const QString &identifier, IdentifierType type) const override
    {
        return mInner ? mInner->stripDelimiters(identifier, type) : QSqlDriver::stripDelimiters(identifier, type);
    }
    int maximumIdentifierLength(IdentifierType type) const override
    {
        return mInner ? mInner->maximumIdentifierLength(type) : QSqlDriver::maximumIdentifierLength(type);
    }
    bool cancelQuery() override { return mInner && mInner->cancelQuery(); }

    // The session statements run on now, and which one it is.
    QSqlDriver *inner() const { return mInner.get(); }
    quint64 generation() const { return mGeneration; }

    // Runs one statement (`once` runs it on the current session and fills in the error),
    // noticing a lost session and opening it again as the class comment says.
    bool step(Kind kind, const std::function<bool(QSqlError *)> &once, QSqlError *error)
    {
        if (!mLostInTransaction && mInTransaction && mInner && mInner->isOpen() && lost())
            mLostInTransaction = true;
        if (mLostInTransaction) {
            *error = lostError();
            if (kind == Kind::Read || kind == Kind::Other)
                return false;
            // The transaction the session was lost in is over: open again, and fail its end
            // (a COMMIT did not happen) or the next BEGIN (the user runs the work again).
            mLostInTransaction = false;
            mInTransaction = false;
            reopenAndNote();
            return false;
        }
        if (!usable() && !connectInner()) {
            ++threadState().losses;
            *error = mInnerError;
            note(cannotConnectText());
            return false;
        }
        const bool inTransaction = transactionOpen();
        if (once(error)) {
            transactionOpen();
            return true;
        }
        if (!lost(*error))
            return false;
        ++threadState().losses;
        if (inTransaction) {
            // Nothing more of this transaction may run, on either session, until its guard ends it.
            mLostInTransaction = true;
            mInTransaction = true;
            return false;
        }
        if (kind != Kind::Read) {
            reopenAndNote();
            return false;
        }
        if (!connectInner()) {
            note(cannotConnectText());
            return false;
        }
        if (once(error)) {
            transactionOpen();
            return true;
        }
        if (lost(*error)) {
            ++threadState().losses;
            reopenAndNote();
        }
        return false;
    }

    bool reopenIfLost()
    {
        if (!isOpen() || mLostInTransaction || (mInTransaction && mInner && mInner->isOpen()))
            return usable();
        return usable() || connectInner();
    }

private:
    bool driverStep(Kind kind, const std::function<bool()> &op)
    {
        QSqlError e;
        const bool ok = step(kind, [&](QSqlError *err) {
            const bool r = op();
            if (!r)
                *err = mInner->lastError();
            return r;
        }, &e);
        setLastError(ok ? QSqlError() : e);
        return ok;
    }

    // A catalogue read; an empty answer is an answer unless the session was lost on the way.
    template <typename T>
    T metaRead(const std::function<T()> &op) const
    {
        auto *self = const_cast<LinkDriver *>(this);
        T out;
        QSqlError ignored;
        self->step(Kind::Read, [&](QSqlError *) {
            out = op();
            return !self->lost();
        }, &ignored);
        return out;
    }

    PGconn *connection() const
    {
        if (!mInner || !mInner->isOpen())
            return nullptr;
        const QVariant h = mInner->handle();
        if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
            return nullptr;
        return *static_cast<PGconn *const *>(h.constData());
    }

    // The one test of a lost session: libpq has found the server gone (the connection is bad),
    // the session could not be opened again, or the statement's error is the server's word that
    // it ended the session (class 08, or 57P01-57P03: shut down, crashed, starting) before libpq
    // has read the end of the connection.
    bool lost(const QSqlError &error = QSqlError()) const
    {
        const PGconn *c = connection();
        if (!c || PQstatus(c) == CONNECTION_BAD)
            return true;
        const QString state = error.nativeErrorCode();
        return state.startsWith(QStringLiteral("08")) || state == u"57P01" || state == u"57P02" || state == u"57P03";
    }

    bool usable() const { return !lost(); }

    // Whether a transaction is open on the session; a session found lost keeps the last answer.
    bool transactionOpen()
    {
        if (const PGconn *c = connection()) {
            switch (PQtransactionStatus(c)) {
            case PQTRANS_IDLE:
                mInTransaction = false;
                break;
            case PQTRANS_INTRANS:
            case PQTRANS_INERROR:
                mInTransaction = true;
                break;
            default:
                break;
            }
        }
        return mInTransaction;
    }

    // A new session in place of the old one. The old one's driver goes with it: its statements
    // see that and free nothing on the new session, and the link reads nothing more from them.
    bool connectInner()
    {
        mInner.reset();
        ++mGeneration;
        mInTransaction = false;
        QSqlDriverPlugin *plugin = postgresPlugin();
        mInner.reset(plugin ? plugin->create(QStringLiteral("QPSQL")) : nullptr);
        if (!mInner) {
            mInnerError = QSqlError(QStringLiteral("QPSQL driver not loaded"), QString(), QSqlError::ConnectionError);
            return false;
        }
        if (!mInner->open(mDatabase, mUser, mPassword, mHost, mPort, mOptions)) {
            mInnerError = mInner->lastError();
            return false;
        }
        mInnerError = QSqlError();
        QSqlQuery q(mInner->createResult());
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        return true;
    }

    void reopenAndNote() { note(connectInner() ? kReconnected : cannotConnectText()); }

    QString cannotConnectText() const
    {
        QString why = mInnerError.databaseText().simplified();
        if (why.isEmpty())
            why = mInnerError.text().simplified();
        return kCannotConnect + why;
    }

public:
    static void note(const QString &text)
    {
        ThreadState &s = threadState();
        s.note = text;
        // Meant for the failure being reported now: once the program is back in its event loop
        // a failure nobody reported leaves nothing behind for an unrelated message.
        const quint64 mark = ++s.notes;
        if (QCoreApplication::instance() && QThread::currentThread()->eventDispatcher())
            QTimer::singleShot(0, [mark] {
                if (threadState().notes == mark)
                    threadState().note.clear();
            });
    }

private:

    static QSqlError lostError()
    {
        return QSqlError(QStringLiteral("QPSQL: connection lost"),
                         QStringLiteral("the server ended the session inside a transaction"),
                         QSqlError::ConnectionError);
    }

    QString mDatabase, mUser, mPassword, mHost, mOptions;
    int mPort = -1;
    std::unique_ptr<QSqlDriver> mInner;
    QSqlError mInnerError;
    quint64 mGeneration = 0;
    bool mInTransaction = false;
    bool mLostInTransaction = false;
};

// A statement of the link: runs on the link's current session through Qt's own driver, and
// is prepared again there when the session changed since it was last prepared.
class LinkResult final : public QSqlResult
{
public:
    explicit LinkResult(LinkDriver *link) : QSqlResult(link), mLink(link) {}

    QVariant handle() const override { return current() ? mQuery->result()->handle() : QVariant(); }

protected:
    bool reset(const QString &sql) override
    {
        mSql.clear();
        mPreparedIn = 0;
        return run(kindOf(sql), [&](QSqlError *err) {
            attach();
            return mirror(mQuery->exec(sql), err);
        });
    }

    bool prepare(const QString &sql) override
    {
        mSql = sql;
        mPreparedIn = 0;
        // Preparing changes nothing, so it may be tried again like a read.
        const bool ok = run(Kind::Read, [&](QSqlError *err) { return prepareHere(err); });
        // A prepared statement is not active until it runs.
        setActive(false);
        return ok;
    }

    bool exec() override
    {
        return run(kindOf(mSql), [&](QSqlError *err) {
            if (!prepareHere(err))
                return false;
            const QVariantList &values = boundValues();
            for (int i = 0; i < values.size(); ++i)
                mQuery->bindValue(i, values.at(i), bindValueType(i));
            return mirror(mQuery->exec(), err);
        });
    }

    QVariant data(int i) override { return current() ? mQuery->value(i) : QVariant(); }
    bool isNull(int i) override { return !current() || mQuery->isNull(i); }
    bool fetch(int i) override { return follow(current() && mQuery->seek(i)); }
    bool fetchFirst() override { return follow(current() && mQuery->first()); }
    bool fetchLast() override { return follow(current() && mQuery->last()); }
    bool fetchNext() override { return follow(current() && mQuery->next()); }
    bool fetchPrevious() override { return follow(current() && mQuery->previous()); }
    int size() override { return current() ? mQuery->size() : -1; }
    int numRowsAffected() override { return current() ? mQuery->numRowsAffected() : -1; }
    QSqlRecord record() const override { return current() ? mQuery->record() : QSqlRecord(); }
    QVariant lastInsertId() const override { return current() ? mQuery->lastInsertId() : QVariant(); }

    bool nextResult() override
    {
        if (!current())
            return false;
        QSqlError e;
        return finishWith(mirror(mQuery->nextResult(), &e), e);
    }

    void detachFromResultSet() override
    {
        if (current())
            mQuery->finish();
    }

    void setForwardOnly(bool forward) override
    {
        QSqlResult::setForwardOnly(forward);
        if (current())
            mQuery->setForwardOnly(forward);
    }

    void setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy policy) override
    {
        QSqlResult::setNumericalPrecisionPolicy(policy);
        if (current())
            mQuery->setNumericalPrecisionPolicy(policy);
    }

private:
    // The query runs on the link's present session (a statement of an earlier one has nothing
    // more to give: that session is gone).
    bool current() const { return mQuery && mLink && mIn == mLink->generation(); }

    // A query of Qt's driver on the link's current session.
    void attach()
    {
        if (current())
            return;
        mQuery.reset();
        mIn = mLink->generation();
        mPreparedIn = 0;
        mQuery.emplace(mLink->inner()->createResult());
        mQuery->setForwardOnly(isForwardOnly());
        mQuery->setNumericalPrecisionPolicy(numericalPrecisionPolicy());
    }

    bool prepareHere(QSqlError *err)
    {
        attach();
        if (mPreparedIn == mIn)
            return true;
        if (!mQuery->prepare(mSql)) {
            *err = mQuery->lastError();
            return false;
        }
        mPreparedIn = mIn;
        return true;
    }

    bool mirror(bool ok, QSqlError *err)
    {
        setActive(mQuery->isActive());
        setSelect(mQuery->isSelect());
        setAt(mQuery->at());
        if (!ok)
            *err = mQuery->lastError();
        return ok;
    }

    bool run(Kind kind, const std::function<bool(QSqlError *)> &once)
    {
        QSqlError e;
        const bool ok = mLink && mLink->step(kind, once, &e);
        if (!mLink)
            e = QSqlError(QStringLiteral("QPSQL: connection removed"), QString(), QSqlError::ConnectionError);
        return finishWith(ok, e);
    }

    bool finishWith(bool ok, const QSqlError &e)
    {
        if (!ok) {
            setActive(false);
            setSelect(false);
            setAt(QSql::BeforeFirstRow);
        }
        setLastError(ok ? QSqlError() : e);
        return ok;
    }

    bool follow(bool ok)
    {
        if (current()) {
            setAt(mQuery->at());
            if (!ok && mQuery->lastError().isValid())
                setLastError(mQuery->lastError());
        }
        return ok;
    }

    QPointer<LinkDriver> mLink;
    std::optional<QSqlQuery> mQuery;
    quint64 mIn = 0;         // the session mQuery belongs to
    quint64 mPreparedIn = 0; // the session mSql was last prepared on
    QString mSql;            // the prepared statement's text
};

QSqlResult *LinkDriver::createResult() const
{
    return new LinkResult(const_cast<LinkDriver *>(this));
}

} // namespace

namespace DatabaseLink {

void install()
{
    static std::once_flag once;
    std::call_once(once, [] { QSqlDatabase::registerSqlDriver(QStringLiteral("QPSQL"), new QSqlDriverCreator<LinkDriver>); });
}

QString takeNote()
{
    return std::exchange(threadState().note, QString());
}

QString cannotConnectNote(const QString &reason)
{
    return kCannotConnect + reason.simplified();
}

void leaveNote(const QString &text)
{
    if (!text.isEmpty())
        LinkDriver::note(text);
}

quint64 losses()
{
    return threadState().losses;
}

bool reopenIfLost(const QSqlDatabase &db)
{
    auto *link = dynamic_cast<LinkDriver *>(db.driver());
    return !link || link->reopenIfLost();
}

} // namespace DatabaseLink
