/*
 * Builds file names within a byte limit by shortening the stem in whole characters and keeping the
 * tail.
 */
#include "FileNames.h"

#include <algorithm>

namespace vistrak {

QString FitToBytes(const QString& text, int maxBytes)
{
    if (text.toUtf8().size() <= maxBytes) return text;
    QString out;
    int bytes = 0;
    for (int i = 0; i < text.size();) {
        // One character: a surrogate pair stays together.
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, length);
        const int size = static_cast<int>(ch.toUtf8().size());
        // With one byte left, a two-byte "é" is left out whole, and nothing after it is tried.
        if (bytes + size > maxBytes) break;
        out += ch;
        bytes += size;
        i += length;
    }
    return out;
}

QString MadeFileName(const QString& stem, const QString& tail)
{
    // A tail of 7 bytes leaves 255 - 5 - 7 = 243 for the stem.
    const int room = kFileNameMaxBytes - kFileNameNumberBytes - static_cast<int>(tail.toUtf8().size());
    return FitToBytes(stem, std::max(1, room)) + tail;
}

}  // namespace vistrak
