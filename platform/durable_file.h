// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QByteArray>
#include <QString>

namespace tarvok::platform {

// Replaces the file at path with bytes so that after a crash or a power cut
// it holds either the old or the new bytes, never a mixture: the bytes go to
// a temporary file beside it, which is synced, renamed over the old one, and
// the folder synced so that the rename itself is on disk. Returns an empty
// string when done, else the system's reason.
QString writeFileDurably(const QString& path, const QByteArray& bytes);

} // namespace tarvok::platform
