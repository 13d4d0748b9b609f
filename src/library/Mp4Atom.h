#pragma once

#include <QByteArrayView>

#include <functional>

namespace Mp4 {

// Finds every atom of the 4-character `type` in `buffer` (a search for its name, not a walk
// from the top: tags sit deep inside "moov" and files are read in windows) and hands the
// payload of each of its "data" children, past the type indicator and locale, to `visit`,
// until `visit` returns true. True when it did. An atom whose size is below 24 or runs past
// the buffer is passed over; a child whose size is below 16 or runs past its atom ends that
// atom's children. The names searched for ("covr", "©lyr") cannot overlap themselves, so no
// match hides another.
bool visitDataPayloads(
    QByteArrayView buffer, QByteArrayView type, const std::function<bool(QByteArrayView)> &visit);

} // namespace Mp4
