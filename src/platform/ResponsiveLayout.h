#pragma once

#include <QList>
#include <QString>

// The rules the main window's layout follows as the window and its columns change size
// (its updateResponsiveLayout): what a narrow window hides or shortens, and how tall the card
// columns must be so that their scroll areas scroll instead of squeezing a card.

// The now-playing art stack needs a window this wide...
inline constexpr int kArtMinWindowWidth = 1500;
// ...and a main column this wide.
inline constexpr int kArtMinMainWidth = 800;
// The playlist search field's width in a window narrower than kArtMinWindowWidth, and else.
inline constexpr int kNarrowSearchWidth = 190;
inline constexpr int kWideSearchWidth = 310;
// The gap between two cards of a column (the card splitters' handle width).
inline constexpr int kCardHandle = 20;

// The two minimum heights of one card: its minimumSizeHint().height() (its layout's, once
// activated) and its minimumHeight().
struct CardMinimum
{
    int hintHeight = 0;
    int minimumHeight = 0;
};

struct ResponsiveInput
{
    int windowWidth = 0;
    int mainColumnWidth = 0; // the layoutMain column's width
    QList<CardMinimum> mainCards; // mainCards, in splitter order
    QList<CardMinimum> railCards; // railCards, in splitter order
};

struct ResponsiveLayout
{
    bool showArtStack = false;
    bool showRail = true; // the right rail column is always shown
    int searchWidth = kWideSearchWidth;
    // In a narrow window the actions button shows only its icon (its tool tip names it), so
    // that the five tabs beside it keep their full names.
    QString actionsText;
    // The card splitters' minimum heights.
    int mainCardsMinimumHeight = 0;
    int railCardsMinimumHeight = 0;

    friend bool operator==(const ResponsiveLayout &, const ResponsiveLayout &) = default;
};

// The art stack shows when the window is at least 1500 and the main column at least 800 wide;
// a window narrower than 1500 has the 190-wide search field and the actions button without its
// text "Playlist"; each card column is as tall as the sum of its cards' minimum heights (the
// larger of the two of each card) and the gaps between them.
ResponsiveLayout planResponsiveLayout(const ResponsiveInput &input);

// The minimum height of one card column: see planResponsiveLayout.
int columnMinimumHeight(const QList<CardMinimum> &cards, int handle = kCardHandle);

// A card's splitter size above its maximum height (the formats bar once its chips fit on one
// row) goes to the card at `receiver` (the playlist card, which turns it into rows) instead of
// staying empty below the cards. Returns the sizes to set, or an empty list when nothing
// changes (no card is over its maximum, or there is no receiver).
QList<int> cappedCardSizes(const QList<int> &sizes, const QList<int> &maximumHeights, int receiver);
