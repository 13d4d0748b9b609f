#pragma once

// Registers the player's embedded resources (artwork, symbol font, code-point list).
// They live in the static widget library, whose resource initialiser the linker would
// otherwise drop; call this once right after the QApplication exists (and in every test
// that paints icons or artwork). Calling it again is harmless.
void initNoctyrResources();
