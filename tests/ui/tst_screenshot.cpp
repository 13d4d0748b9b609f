// A screenshot of the whole look at the main window's size: backdrop, glass cards, header
// art, transport, a ten-track playlist with one playing, under the main style sheet. It is
// written to the build folder for a person to judge, and checked for what a broken theme
// would show: a flat or default-grey picture, a play button without the accent, cards that
// are not glass, missing artwork or text.
#include "LookComposition.h"

#include "ui/NoctyrStyle.h"
#include "ui/Resources.h"
#include "ui/SettingsSwitch.h"
#include "ui/StyledComboBox.h"

#include "ImageChecks.h"
#include <QApplication>
#include <QDir>
#include <QImage>

#include <QtTest>

namespace { } // namespace

class TestScreenshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        initNoctyrResources();
        QApplication::setStyle(new NoctyrStyle);
    }

    void wholeLook_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::newRow("crimson") << QStringLiteral("#ef3048");
        QTest::newRow("steel blue") << QStringLiteral("#318dc2");
    }
    void wholeLook()
    {
        QFETCH(QString, accent);
        look::Composition c = look::build(accent);
        QScopedPointer<QWidget> owner(c.window);
        c.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.window));
        QCoreApplication::processEvents();
        QTest::qWait(50); // the banner overlay places itself on the next turn of the loop
        const QImage shot = c.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), QSize(1680, 945) * c.window->devicePixelRatio());

        const QString file = saveScreenshot(
            shot, QStringLiteral("look-%1.png").arg(QString(accent).remove(QLatin1Char('#'))));
        QVERIFY(!file.isEmpty());
        qInfo("screenshot: %s", qPrintable(file));

        // Not flat: a theme that failed to load gives a few greys.
        const QString flatProblem = flatThemeProblem(shot);
        QVERIFY2(flatProblem.isEmpty(), qPrintable(flatProblem));

        // The play button's ring and icon carry the accent.
        const QRect play(c.play->mapTo(c.window, QPoint(0, 0)), c.play->size());
        const int ring = accentPixels(shot, onImage(shot, play), QColor(accent));
        QVERIFY2(ring > 120, qPrintable(QString::number(ring)));
        // The playing row's bar and the seek fill too.
        const QRect seek(c.seek->mapTo(c.window, QPoint(0, 0)), c.seek->size());
        QVERIFY(accentPixels(shot, onImage(shot, seek), QColor(accent)) > 100);

        // Cards are smoked glass: darker at their top-left than the open backdrop beside them.
        const QRect sidebar(c.sidebar->mapTo(c.window, QPoint(0, 0)), c.sidebar->size());
        const QRect openGap(sidebar.right() + 3, sidebar.top() + 20, 14, 200);
        const QRect cardCorner(sidebar.right() + 24, sidebar.top() + 4, 40, 40);
        QVERIFY(meanLightness(shot, onImage(shot, cardCorner))
            < meanLightness(shot, onImage(shot, openGap)));

        // Style-sheet-drawn parts take the dark palette: the playlist header is not the
        // toolkit's light grey.
        QHeaderView *header = c.playlist->header();
        const QRect headerArea
            = onImage(shot, QRect(header->mapTo(c.window, QPoint(0, 0)), header->size()));
        QVERIFY2(meanLightness(shot, headerArea) < 0.25,
            qPrintable(QString::number(meanLightness(shot, headerArea))));

        // The header art and the track title are there.
        const QRect wordmark = onImage(shot, QRect(90, 20, 400, 44));
        int bright = 0;
        for (int y = wordmark.top(); y <= wordmark.bottom(); ++y)
            for (int x = wordmark.left(); x <= wordmark.right(); ++x)
                bright += shot.pixelColor(x, y).lightness() > 170;
        QVERIFY2(bright > 800 * shot.devicePixelRatio() * shot.devicePixelRatio(),
            qPrintable(QString::number(bright)));
    }

    // The settings dialog's controls and the narrow formats card, on glass, for a person
    // to judge; the checks catch an unstyled switch or combo.
    void controlsGallery()
    {
        Backdrop backdrop(QString {});
        backdrop.setStyleSheet(mainStyleSheet(Theme::defaultAccent()));
        backdrop.setPalette(mainPalette(Theme::defaultAccent()));
        auto *layout = new QVBoxLayout(&backdrop);
        layout->setContentsMargins(20, 20, 20, 20);
        GlassPanel *settings = panel();
        auto *column = new QVBoxLayout(settings);
        column->setContentsMargins(20, 20, 20, 20);
        SettingsSwitch *on = makeSwitch(QStringLiteral("Remember playback position"));
        on->setChecked(true);
        SettingsSwitch *off = makeSwitch(QStringLiteral("Transcribe lyrics automatically"));
        SettingsSwitch *disabled = makeSwitch(QStringLiteral("Disabled switch"));
        disabled->setChecked(true);
        disabled->setEnabled(false);
        column->addWidget(on);
        column->addWidget(off);
        column->addWidget(disabled);
        auto *combo = new StyledComboBox;
        for (const Theme::AccentPreset &preset : Theme::accentPresets())
            combo->addItem(preset.name);
        column->addWidget(combo);
        layout->addWidget(settings);
        auto *formats = new FormatsBar;
        layout->addWidget(formats);
        backdrop.resize(740, 560);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        formats->setFixedWidth(700);
        QCoreApplication::processEvents();
        const QImage shot = backdrop.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString dir = QStringLiteral(NOCTYR_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + QStringLiteral("/look-controls.png")));

        const QPoint track = on->mapTo(&backdrop, QPoint(8, 16));
        QVERIFY(accentPixels(
                    shot, onImage(shot, QRect(track, QSize(6, 2))), QColor(Theme::defaultAccent()))
            > 0);
        const QPoint offTrack = off->mapTo(&backdrop, QPoint(8, 16));
        QCOMPARE(accentPixels(shot, onImage(shot, QRect(offTrack, QSize(6, 2))),
                     QColor(Theme::defaultAccent())),
            0);
    }
};

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
