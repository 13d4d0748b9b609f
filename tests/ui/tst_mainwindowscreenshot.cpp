// The real main window at its default size, 1680x945, with ten tagged tracks and one of them
// playing through libVLC: written to the build folder for a person to judge, and checked for
// what a broken theme would show (a flat or default-grey picture, a play button without the
// accent, cards that are not darker glass over the backdrop, a light playlist header).
#include "app/AppIdentity.h"
#include "ImageChecks.h"
#include "OffscreenScreens.h"
#include "TestMedia.h"
#include "ui/AppStyle.h"
#include "ui/MainWindow.h"
#include "ui/NowPlayingCard.h"
#include "ui/PlaylistCard.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

constexpr int kPlaybackTimeoutMs = 20000;
const QSize kWindowSize(1680, 945);

// The rectangle a widget covers in the window's grab (device pixels).
QRect areaOf(const QWidget *widget, const QWidget *window, const QImage &image)
{
    return onImage(image, QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
}

} // namespace

class TestMainWindowScreenshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        initNoctyrResources();
        applyAppIdentity();
        installAppStyle(*qApp);
        for (int i = 1; i <= 10; ++i)
            QVERIFY(QFile::exists(
                fixturePath(QStringLiteral("screenshot/%1.mp3").arg(i, 2, 10, QLatin1Char('0')))));
    }

    void defaultWindowPlaying()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The window never picks up a transcript for these tones: a fresh user's look with
        // the automatic transcription switched off keeps the picture the same on every run.
        QFile session(dir.filePath(QStringLiteral("session.json")));
        QVERIFY(session.open(QIODevice::WriteOnly));
        session.write(R"({"autoTranscriptLyrics": false})");
        session.close();

        auto window = std::make_unique<MainWindow>(quietEngineArgs(), session.fileName());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->size(), kWindowSize);

        QStringList tracks;
        for (int i = 1; i <= 10; ++i)
            tracks.append(
                fixturePath(QStringLiteral("screenshot/%1.mp3").arg(i, 2, 10, QLatin1Char('0'))));
        window->addPaths(tracks, false);
        QTreeWidget *tree = window->playlist();
        QCOMPARE(tree->topLevelItemCount(), 10);
        QTRY_VERIFY_WITH_TIMEOUT(window->pendingBackgroundWork() == 0, kPlaybackTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            tree->topLevelItem(9)->text(1), QStringLiteral("Last Candle"), kPlaybackTimeoutMs);

        window->playItem(tree->topLevelItem(2));
        NowPlayingCard *np = window->nowPlayingCard();
        QTRY_COMPARE_WITH_TIMEOUT(
            np->statusLabel->text(), QStringLiteral("Playing"), kPlaybackTimeoutMs);
        // Three seconds in, the seek slider's accent fill is long enough to find.
        QTRY_VERIFY_WITH_TIMEOUT(np->seekSlider->value() >= 1500, kPlaybackTimeoutMs);
        QCOMPARE(np->titleLabel->text(), QStringLiteral("Lanterns of the Crypt"));
        QTest::qWait(600); // a few status ticks for the spectrum and the seek handle

        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), kWindowSize * window->devicePixelRatio());
        const QString file = saveScreenshot(shot, QStringLiteral("mainwindow-1680x945.png"));
        QVERIFY(!file.isEmpty());
        qInfo("screenshot: %s", qPrintable(file));

        // Not flat: a theme that failed to load gives a few greys.
        const QString flatProblem = flatThemeProblem(shot);
        QVERIFY2(flatProblem.isEmpty(), qPrintable(flatProblem));

        // The play button (showing pause while playing) carries the accent.
        const QColor accent(window->accent());
        const int onPlay = accentPixels(shot, areaOf(np->playButton, window.get(), shot), accent);
        QVERIFY2(onPlay > 120, qPrintable(QString::number(onPlay)));
        // So do the seek slider's fill and the playing row.
        QVERIFY(accentPixels(shot, areaOf(np->seekSlider, window.get(), shot), accent) > 20);
        const QRect playingRow = tree->visualItemRect(tree->topLevelItem(2));
        const QRect rowArea
            = areaOf(tree->viewport(), window.get(), shot)
                  .intersected(QRect(areaOf(tree->viewport(), window.get(), shot).topLeft()
                          + playingRow.topLeft() * shot.devicePixelRatio(),
                      playingRow.size() * shot.devicePixelRatio()));
        QVERIFY(accentPixels(shot, rowArea, accent) > 20);

        // Cards are smoked glass: darker than the open backdrop in the gaps around them.
        QWidget *playing = np;
        const QRect card = areaOf(playing, window.get(), shot);
        const qreal r = shot.devicePixelRatio();
        const QRect gapLeft(
            card.left() - int(16 * r), card.top() + int(40 * r), int(12 * r), int(200 * r));
        const QRect inside(
            card.left() + int(6 * r), card.top() + int(40 * r), int(24 * r), int(200 * r));
        QVERIFY2(meanLightness(shot, inside) < meanLightness(shot, gapLeft),
            qPrintable(QStringLiteral("%1 vs %2")
                           .arg(meanLightness(shot, inside))
                           .arg(meanLightness(shot, gapLeft))));
        QWidget *playlistCard = window->playlistCard();
        const QRect listCard = areaOf(playlistCard, window.get(), shot);
        const QRect gapAbove(
            listCard.left() + int(40 * r), listCard.top() - int(16 * r), int(300 * r), int(12 * r));
        const QRect listInside(
            listCard.left() + int(40 * r), listCard.top() + int(4 * r), int(300 * r), int(10 * r));
        QVERIFY2(meanLightness(shot, listInside) < meanLightness(shot, gapAbove),
            qPrintable(QStringLiteral("%1 vs %2")
                           .arg(meanLightness(shot, listInside))
                           .arg(meanLightness(shot, gapAbove))));

        // The playlist header takes the dark palette, not the toolkit's light grey.
        const double header = meanLightness(shot, areaOf(tree->header(), window.get(), shot));
        QVERIFY2(header < 0.25, qPrintable(QString::number(header)));

        // What only the style sheet gives: the header buttons on dark glass, not the style's
        // light bevel; the tall playlist rows; the large title type.
        auto *donate = window->findChild<QWidget *>(QStringLiteral("donateButton"));
        QVERIFY(donate);
        const double donateLightness = meanLightness(shot, areaOf(donate, window.get(), shot));
        QVERIFY2(donateLightness < 0.3, qPrintable(QString::number(donateLightness)));
        QVERIFY(tree->visualItemRect(tree->topLevelItem(0)).height() >= 30);
        const QRect title = areaOf(np->titleLabel, window.get(), shot);
        int inkRows = 0;
        for (int y = title.top(); y <= title.bottom(); ++y) {
            bool ink = false;
            for (int x = title.left(); x <= title.right() && !ink; ++x)
                ink = shot.pixelColor(x, y).lightness() > 170;
            inkRows += ink;
        }
        QVERIFY2(inkRows >= 18 * r, qPrintable(QString::number(inkRows)));

        // The header art is there: the wordmark is bright on the dark backdrop.
        auto *wordmark = window->findChild<QLabel *>(QStringLiteral("headerWordmark"));
        QVERIFY(wordmark);
        const QRect mark = areaOf(wordmark, window.get(), shot);
        int bright = 0;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x)
                bright += shot.pixelColor(x, y).lightness() > 170;
        QVERIFY2(bright > 800 * r * r, qPrintable(QString::number(bright)));
    }
};

// The offscreen screen is as large as the window, so the window starts at its own default
// size and layout rather than the narrow-screen one.
QList<OffscreenScreen> screenAsLargeAsTheWindow()
{
    return { { QStringLiteral("shot"), QRect(QPoint(0, 0), kWindowSize), 96 } };
}

NOCTYR_TEST_MAIN_WITH_SCREENS(TestMainWindowScreenshot, screenAsLargeAsTheWindow())

#include "tst_mainwindowscreenshot.moc"
