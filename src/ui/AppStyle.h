#pragma once

class QApplication;

// Installs NoctyrStyle as the application style and a SliderDirectClickFilter (a child of
// the application) as an application-wide event filter. Call before any window exists.
void installAppStyle(QApplication &app);
