#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Replaces a file's whole content so that a reader or a crash sees either the old content or the
// new one, never a part: write a temporary file beside it, flush it to disk, rename it over the old
// one. False when any step fails; the old file is then untouched.
bool writeFileAtomically(const QString &path, const QByteArray &data, QFileDevice::Permissions newFilePermissions = {});
