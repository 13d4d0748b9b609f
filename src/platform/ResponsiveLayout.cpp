/*
 * Computes layout decisions from plain numbers, without touching a widget: planResponsiveLayout
 * uses columnMinimumHeight for both card columns, and cappedCardSizes separately redistributes
 * splitter heights.
 */
#include "platform/ResponsiveLayout.h"

int columnMinimumHeight(const QList<CardMinimum> &cards, int handle)
{
    int height = 0;
    for (const CardMinimum &card : cards)
        height += qMax(card.hintHeight, card.minimumHeight);
    // There is one gap fewer than cards: heights 100 and 150 with a gap of 20 give 270. qMax keeps
    // an empty column at 0.
    return height + handle * qMax(0, int(cards.size()) - 1);
}

ResponsiveLayout planResponsiveLayout(const ResponsiveInput &input)
{
    ResponsiveLayout layout;
    const bool narrow = input.windowWidth < kArtMinWindowWidth;
    layout.showArtStack = !narrow && input.mainColumnWidth >= kArtMinMainWidth;
    layout.showRail = true;
    layout.searchWidth = narrow ? kNarrowSearchWidth : kWideSearchWidth;
    layout.actionsText = narrow ? QString() : QStringLiteral("Playlist");
    layout.mainCardsMinimumHeight = columnMinimumHeight(input.mainCards);
    layout.railCardsMinimumHeight = columnMinimumHeight(input.railCards);
    return layout;
}

QList<int> cappedCardSizes(const QList<int> &sizes, const QList<int> &maximumHeights, int receiver)
{
    if (receiver < 0 || receiver >= sizes.size())
        return {};
    QList<int> capped = sizes;
    int freed = 0;
    for (int i = 0; i < capped.size() && i < maximumHeights.size(); ++i) {
        if (capped[i] > maximumHeights[i]) {
            freed += capped[i] - maximumHeights[i];
            capped[i] = maximumHeights[i];
        }
    }
    if (freed == 0)
        return {};
    // The total height stays the same: sizes 80 and 300 with a first maximum of 50 become 50 and
    // 330.
    capped[receiver] += freed;
    return capped;
}
