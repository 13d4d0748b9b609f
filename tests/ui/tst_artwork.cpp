// The player's own artwork is embedded and loads at the sizes its users draw it at.
#include "ui/Resources.h"

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QtTest>

// Qt Test calls initTestCase() first, so the resources are registered before a test opens a
// ":/art/" path; without that step the images would come up null.
class TestArtwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initNoctyrResources(); }

    void pictures_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("transparentEdges");
        // Header art is drawn at 64 × 64 and 490 × 44, here at twice that for sharp
        // high-DPI screens; its transparent margins are trimmed when drawn.
        QTest::newRow("header logo") << ":/art/header-logo.png" << QSize(128, 128) << true;
        QTest::newRow("header wordmark") << ":/art/header-wordmark.png" << QSize(980, 88) << true;
        QTest::newRow("default background") << ":/art/cathedral.png" << QSize(1920, 1080) << false;
        QTest::newRow("sidebar picture")
            << ":/art/sidebar-background.png" << QSize(570, 1400) << false;
        QTest::newRow("beauty banner") << ":/art/widget-top-right.png" << QSize(920, 400) << false;
    }
    // Runs once per row of pictures_data(): size and alpha are checked first, then colour by
    // sampling.
    void pictures()
    {
        QFETCH(QString, resource);
        QFETCH(QSize, size);
        QFETCH(bool, transparentEdges);
        const QImage image(resource);
        QVERIFY2(!image.isNull(), qPrintable(resource));
        QCOMPARE(image.size(), size);
        // Checks the image format, not its pixels: an opaque picture stored with an alpha channel
        // fails too.
        QCOMPARE(image.hasAlphaChannel(), transparentEdges);
        if (transparentEdges)
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // Dark with crimson: the average is dark and some pixels are clearly red.
        qint64 sum = 0;
        int crimson = 0;
        int n = 0;
        // Every fourth pixel both ways is enough: 1920 × 1080 gives 480 × 270 samples.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4) {
                const QColor c = image.pixelColor(x, y);
                if (transparentEdges && c.alpha() < 128)
                    continue;
                sum += c.lightness();
                // Adds 0 or 1. (200, 90, 60) counts, since 200 exceeds 150, 180 and 120; (200,
                // 110, 60) does not, since 2 × 110 is 220.
                crimson += c.red() > 150 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
                ++n;
            }
        // Also guards the division below against a picture with no visible sample.
        QVERIFY(n > 0);
        if (!transparentEdges)
            QVERIFY2(sum / n < 80, qPrintable(QString::number(sum / n)));
        QVERIFY(crimson > 0);
    }

    void applicationIcon()
    {
        const QIcon icon(QStringLiteral(":/art/app-icon.ico"));
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32))
                && sizes.contains(QSize(256, 256)),
            qPrintable(QString::number(sizes.size())));
        // The centre pixel must be nearly opaque, which a blank 16 × 16 entry would fail.
        const QImage small = icon.pixmap(QSize(16, 16)).toImage();
        QCOMPARE(small.size(), QSize(16, 16));
        QVERIFY(qAlpha(small.pixel(8, 8)) > 200);
    }
};

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
