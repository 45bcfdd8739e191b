/*
 * Makes and checks libsodium password hash strings, which carry their own salt and cost settings,
 * and initialises the library once on first use.
 */
#include "platform/core/passwordhash.h"

#include <sodium.h>

namespace {

bool ready()
{
    // Initialised once per process; if initialisation fails, every make returns empty and every
    // verify returns false.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

} // namespace

namespace PasswordHash {

QString make(const QString &password)
{
    if (!ready())
        return QString();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool verify(const QString &hash, const QString &password)
{
    if (!ready() || hash.isEmpty())
        return false;
    const QByteArray stored = hash.toLatin1();
    // A stored string must be shorter than crypto_pwhash_STRBYTES so that it fits that buffer with
    // its terminating zero.
    if (stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
        == 0;
}

} // namespace PasswordHash
