#pragma once

#include <QString>
#include <optional>

// Secrets at rest: the server password in the settings file, and the passwords of operators and of
// the clock-in. Values written in the clear by older versions are still accepted.
namespace Secrets {

// Encrypts `plain` with the key in `keyFile`, creating the key (readable by its owner only) when
// there is none. The result is printable and marked, so that it is told apart from a clear value.
QString protect(const QString &plain, const QString &keyFile);
// The clear value of a protected setting; a value without the mark is returned as it is. Empty when
// the value is marked but cannot be opened (wrong or missing key, damaged text).
std::optional<QString> unprotect(const QString &stored, const QString &keyFile);
bool isProtected(const QString &stored);

// A salted, slow hash of a password (Argon2id), in its standard text form.
QString hashPassword(const QString &password);
// New hashes at the library's minimum cost from now on. For test runs only, which hash hundreds of
// passwords; the programs never call it.
void useMinimumHashCostForTests();
// Whether `password` matches `stored`: a hash is verified, anything else is compared as clear text.
bool verifyPassword(const QString &password, const QString &stored);
bool isHashed(const QString &stored);

} // namespace Secrets
