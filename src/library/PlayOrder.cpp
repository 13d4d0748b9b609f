#include "library/PlayOrder.h"

#include <QRandomGenerator>

QString repeatModeText(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::All:
        return QStringLiteral("All");
    case RepeatMode::One:
        return QStringLiteral("One");
    case RepeatMode::Off:
        break;
    }
    return QStringLiteral("Off");
}

RepeatMode repeatModeFromInt(int value)
{
    return static_cast<RepeatMode>(qBound(0, value, 2));
}

PlayTarget choosePlayTarget(const PlayOrderInput &input, QStringList &upNext,
    const RowLookup &rowOf, const RandomSource &random, const RowSkip &skip)
{
    const auto skipped = [&skip](int row) { return skip && skip(row); };
    PlayTarget result;
    const int n = input.rowCount;

    // Queued rows passed over; the walk below does not name them a second time.
    QList<int> queuedPassedOver;
    if (input.delta > 0) {
        while (!upNext.isEmpty()) {
            const QString queued = upNext.takeFirst();
            const int row = rowOf ? rowOf(queued) : -1;
            if (row < 0 || row >= n)
                continue;
            if (!skipped(row)) {
                result.row = row;
                result.passedOver = queuedPassedOver;
                return result;
            }
            queuedPassedOver.append(row);
        }
    }
    result.passedOver = queuedPassedOver;
    const auto passOver = [&](int row) {
        if (!queuedPassedOver.contains(row))
            result.passedOver.append(row);
    };

    if (n <= 0)
        return result;

    const int current = (input.currentRow >= 0 && input.currentRow < n) ? input.currentRow : -1;
    if (input.automatic && input.repeat == RepeatMode::One) {
        if (current >= 0 && skipped(current))
            passOver(current);
        else
            result.row = current;
        return result;
    }

    const bool shuffled = input.shuffle && n > 1;
    qint64 target = 0;
    int direction = input.delta < 0 ? -1 : 1;
    if (shuffled) {
        // An unbiased pick among the n - 1 rows other than the current one: the high half of
        // r * (n - 1) maps a 32-bit r evenly onto 0..n-2.
        const quint32 r = random ? random() : QRandomGenerator::global()->generate();
        const quint32 k = quint32((quint64(r) * quint64(n - 1)) >> 32);
        target = (qint64(k) + current + 1) % n;
        direction = 1;
    } else if (current < 0) {
        target = direction > 0 ? 0 : n - 1;
    } else {
        target = qint64(current) + input.delta;
    }

    // One round of the playlist at most: every row is looked at once.
    for (int looked = 0; looked < n; ++looked) {
        if (target < 0 || target >= n) {
            if (input.automatic && input.repeat == RepeatMode::Off)
                return result;
            target = ((n + target) % n + n) % n;
        }
        const int row = int(target);
        if (shuffled && row == current) {
            // The current row only comes back when no other row can play (below).
        } else if (!skipped(row)) {
            result.row = row;
            return result;
        } else {
            passOver(row);
        }
        target += direction;
    }
    if (shuffled && current >= 0) {
        if (!skipped(current)) {
            result.row = current;
            return result;
        }
        passOver(current);
    }
    result.nothingPlayable = true;
    return result;
}
