/*
 * Locates atoms by searching for their name and passes the values of their "data" children to a
 * callback, which decides when to stop.
 */
#include "library/Mp4Atom.h"

#include "library/ByteReads.h"

namespace Mp4 {

bool visitDataPayloads(
    QByteArrayView buffer, QByteArrayView type, const std::function<bool(QByteArrayView)> &visit)
{
    const qint64 total = buffer.size();
    // The size field sits just before the name, so a match below index 4 cannot be an atom.
    for (qsizetype i = buffer.indexOf(type, 4); i >= 4; i = buffer.indexOf(type, i + 4)) {
        const qint64 atomStart = i - 4;
        const qint64 atomSize = ByteReads::be32(buffer, atomStart);
        // 24 is the atom's own 8-byte header plus the 16 bytes that precede a child's value.
        if (atomSize < 24 || atomSize > total - atomStart)
            continue;
        const qint64 atomEnd = atomStart + atomSize;
        qint64 child = i + 4;
        while (atomEnd - child >= 16) {
            const qint64 childSize = ByteReads::be32(buffer, child);
            if (childSize < 16 || childSize > atomEnd - child)
                break;
            // size, "data", type indicator and locale precede the value
            if (buffer.sliced(child + 4, 4) == QByteArrayView("data") && childSize > 16
                && visit(buffer.sliced(child + 16, childSize - 16)))
                return true;
            child += childSize;
        }
    }
    return false;
}

} // namespace Mp4
