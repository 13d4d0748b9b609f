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

int choosePlayTarget(const PlayOrderInput &input, QStringList &upNext, const RowLookup &rowOf,
    const RandomSource &random)
{
    if (input.delta > 0) {
        while (!upNext.isEmpty()) {
            const QString queued = upNext.takeFirst();
            const int row = rowOf ? rowOf(queued) : -1;
            if (row >= 0 && row < input.rowCount)
                return row;
        }
    }

    const int n = input.rowCount;
    if (n <= 0)
        return -1;

    const int current = (input.currentRow >= 0 && input.currentRow < n) ? input.currentRow : -1;
    if (input.automatic && input.repeat == RepeatMode::One)
        return current;

    qint64 target = 0;
    if (input.shuffle && n > 1) {
        // An unbiased pick among the n - 1 rows other than the current one: the high half of
        // r * (n - 1) maps a 32-bit r evenly onto 0..n-2.
        const quint32 r = random ? random() : QRandomGenerator::global()->generate();
        const quint32 k = quint32((quint64(r) * quint64(n - 1)) >> 32);
        target = (qint64(k) + current + 1) % n;
    } else {
        target = qint64(current) + input.delta;
    }

    if (target < 0 || target >= n) {
        if (input.automatic && input.repeat == RepeatMode::Off)
            return -1;
        target = ((n + target) % n + n) % n;
    }
    return int(target);
}
