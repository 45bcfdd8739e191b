#pragma once

#include <QString>

// User passwords are kept only as salted hashes (libsodium's crypto_pwhash_str, Argon2id);
// the clear text never reaches the database, a log or a window.
namespace PasswordHash {

// The hash to store for a password; empty when hashing failed (out of memory).
QString make(const QString &password);
// Whether a password matches a stored hash. Anything that is not a hash matches nothing.
bool verify(const QString &hash, const QString &password);

} // namespace PasswordHash
