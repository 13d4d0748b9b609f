#pragma once

class QApplication;

// Installs the application-wide style and the slider click behaviour.
void installAppStyle(QApplication &app);
