// Header art is trimmed to what it paints before it is scaled into its box: transparent margins
// go (at most a pixel is left at the sides), nothing painted is cut off, an empty picture stays
// whole, and the result is cached under a key of path, box and ratio.
#include "library/TrimmedPixmap.h"
#include "ui/Resources.h"

#include <QPainter>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// The bounding box of the pixels with alpha above 8.
QRect inkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 8)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int inkPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 8;
    }
    return count;
}

// A transparent `size` picture with `paint` drawn into it.
QImage picture(QSize size, QImage::Format format, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

} // namespace

class TestTrimmedPixmap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initNoctyrResources(); }
    void init() { QPixmapCache::clear(); }

    void trim_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QSize>("size");
        const auto argb = QImage::Format_ARGB32;
        const auto block
            = [](QRect r) { return [r](QPainter &p) { p.fillRect(r, QColor(200, 30, 60)); }; };
        QTest::newRow("20 px transparent border")
            << picture({ 100, 60 }, argb, block({ 20, 20, 60, 20 })) << QSize(62, 20);
        QTest::newRow("premultiplied") << picture({ 100, 60 }, QImage::Format_ARGB32_Premultiplied,
            block({ 20, 20, 60, 20 })) << QSize(62, 20);
        QTest::newRow("content at the edges keeps them")
            << picture({ 100, 60 }, argb, block({ 0, 10, 100, 30 })) << QSize(100, 30);
        QTest::newRow("a faint glow counts as transparent") << picture(
            { 100, 60 }, argb, [](QPainter &p) {
                p.fillRect(QRect(0, 0, 100, 60), QColor(255, 255, 255, 8));
                p.fillRect(QRect(30, 25, 40, 10), Qt::white);
            }) << QSize(42, 10);
        // A one-pixel stroke on an odd column, painted on odd rows only, is still found.
        QTest::newRow("hairline on an odd column") << picture({ 100, 60 }, argb, [](QPainter &p) {
            p.fillRect(QRect(40, 20, 20, 20), Qt::white);
            for (int y = 11; y < 50; y += 2)
                p.fillRect(QRect(83, y, 1, 1), Qt::white);
        }) << QSize(46, 39);
        QTest::newRow("fully transparent stays whole")
            << picture({ 100, 60 }, argb, [](QPainter &) {}) << QSize(100, 60);
        QImage opaque(50, 30, QImage::Format_RGB32);
        opaque.fill(Qt::darkRed);
        QTest::newRow("no alpha channel") << opaque << QSize(50, 30);
    }
    void trim()
    {
        QFETCH(QImage, image);
        QFETCH(QSize, size);
        const QImage trimmed = trimTransparentMargins(image);
        QCOMPARE(trimmed.size(), size);
        QVERIFY(trimmed.format() == QImage::Format_ARGB32
            || trimmed.format() == QImage::Format_ARGB32_Premultiplied);
        // Nothing painted is lost, and at most a pixel of margin is left at the sides.
        QCOMPARE(inkPixels(trimmed), inkPixels(image));
        const QRect ink = inkBox(trimmed);
        if (!ink.isEmpty()) {
            QVERIFY2(ink.left() <= 1 && trimmed.width() - 1 - ink.right() <= 1,
                qPrintable(QStringLiteral("ink %1..%2 of %3")
                               .arg(ink.left())
                               .arg(ink.right())
                               .arg(trimmed.width())));
            QCOMPARE(ink.top(), 0);
            QCOMPARE(ink.bottom(), trimmed.height() - 1);
        }
    }

    void key_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("key");
        QTest::newRow("logo at 1.5") << ":/art/header-logo.png" << QSize(64, 64) << 1.5
                                     << "hdr::/art/header-logo.png:64x64@1.5";
        QTest::newRow("wordmark at 2") << ":/art/header-wordmark.png" << QSize(490, 44) << 2.0
                                       << "hdr::/art/header-wordmark.png:490x44@2";
        QTest::newRow("ratio 1.25")
            << "/tmp/x.png" << QSize(10, 20) << 1.25 << "hdr:/tmp/x.png:10x20@1.25";
    }
    void key()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(QString, key);
        QCOMPARE(trimmedPixmapKey(path, size, ratio), key);
    }

    void pixmapIsTrimmedScaledAndCached()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("crest.png"));
        // 40 × 20 of paint inside a 20 px transparent border.
        QVERIFY(picture({ 80, 60 }, QImage::Format_ARGB32, [](QPainter &p) {
            p.fillRect(QRect(20, 20, 40, 20), QColor(239, 48, 72));
        }).save(path));

        const QPixmap pixmap = trimmedPixmap(path, QSize(64, 64), 1.5);
        QVERIFY(!pixmap.isNull());
        QCOMPARE(pixmap.devicePixelRatio(), 1.5);
        // The trimmed 42 × 20 fills the 96 × 96 device-pixel box across.
        QCOMPARE(pixmap.size(), QSize(96, 45));
        QPixmap cached;
        QVERIFY(QPixmapCache::find(trimmedPixmapKey(path, QSize(64, 64), 1.5), &cached));
        QCOMPARE(cached.cacheKey(), pixmap.cacheKey());
        QCOMPARE(trimmedPixmap(path, QSize(64, 64), 1.5).cacheKey(), pixmap.cacheKey());
        // Another ratio is another picture.
        QCOMPARE(trimmedPixmap(path, QSize(64, 64), 1.0).size(), QSize(64, 30));
    }

    void unloadablePictureIsNullAndNotCached()
    {
        const QString path = QStringLiteral(":/art/no-such-logo.png");
        QVERIFY(trimmedPixmap(path, QSize(64, 64), 1.5).isNull());
        QPixmap cached;
        QVERIFY(!QPixmapCache::find(trimmedPixmapKey(path, QSize(64, 64), 1.5), &cached));
    }

    void headerArt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("box");
        QTest::newRow("logo") << ":/art/header-logo.png" << QSize(64, 64);
        QTest::newRow("wordmark") << ":/art/header-wordmark.png" << QSize(490, 44);
    }
    void headerArt()
    {
        // The header's own pictures have margins to trim, and fill their box once trimmed.
        QFETCH(QString, path);
        QFETCH(QSize, box);
        const QImage whole(path);
        QVERIFY(!whole.isNull());
        const QImage trimmed = trimTransparentMargins(whole);
        QVERIFY2(
            trimmed.width() < whole.width() || trimmed.height() < whole.height(), qPrintable(path));
        const QPixmap pixmap = trimmedPixmap(path, box, 2.0);
        QVERIFY(pixmap.width() == box.width() * 2 || pixmap.height() == box.height() * 2);
    }
};

QTEST_MAIN(TestTrimmedPixmap)
#include "tst_trimmedpixmap.moc"
