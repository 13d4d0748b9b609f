// The Artwork widget, painted offscreen: which picture it shows, the centre crop, the default
// art with its caption, and the cache key that spares a second search of an unchanged file.
#include "CoverBytes.h"
#include "library/widgets/Artwork.h"
#include "PeakMemory.h"
#include "TestHelpers.h"
#include "TestMedia.h"

#include <QDateTime>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QtTest>

using namespace CoverBytes;

namespace {

bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance
        && std::abs(a.blue() - b.blue()) < tolerance;
}

QImage paint(Artwork &art, int width, int height)
{
    art.resize(width, height);
    return art.grab().toImage();
}

// An MP3 whose front cover is an uncompressed BMP: two of them differ in colour only, never in
// size, which lets a test swap the picture without changing the file's size.
QByteArray mp3WithBmp(const QColor &color)
{
    return tag(3, frame(3, "APIC", apic(3, image(color, 8, 8, "BMP"), "image/bmp"))) + audioTail();
}

// The horizontal extent of caption-coloured pixels in the caption's band of the square.
int captionInkWidth(const QImage &image, int side)
{
    const QColor ink(QStringLiteral("#eee3df"));
    int first = -1;
    int last = -1;
    for (int y = side - 68; y < side - 16; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixelColor(x, y), ink, 24)) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

class TestArtwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionSize_data();
    void captionSize();
    void defaultArt();
    void centreCrop_data();
    void centreCrop();
    void sourceOrder_data();
    void sourceOrder();
    void cacheKeySkipsAnUnchangedFile();
    void fileWithoutArtIsSearchedAgain();
    void setSourceKinds();
    void memoryBombsFallThrough_data();
    void memoryBombsFallThrough();

private:
    QTemporaryDir m_dir;
};

void TestArtwork::captionSize_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("pointSize");
    QTest::newRow("150 px") << 150 << 8;
    QTest::newRow("199 px") << 199 << 8;
    QTest::newRow("200 px") << 200 << 12;
    QTest::newRow("245 px (the main window's minimum)") << 245 << 12;
}

void TestArtwork::captionSize()
{
    QFETCH(int, side);
    QFETCH(int, pointSize);
    const QFont font = Artwork::captionFont(side);
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.letterSpacingType(), QFont::AbsoluteSpacing);
    QCOMPARE(font.letterSpacing(), 2.0);

    // What is painted matches that font: the caption's ink is as wide as the word set in it,
    // and clearly not as wide as it would be in the other size.
    Artwork art;
    const QImage shot = paint(art, side, side);
    const int ink = captionInkWidth(shot, side);
    const QString word = QStringLiteral("UMBRAVOX");
    const qreal expected = QFontMetricsF(font, &art).tightBoundingRect(word).width();
    QFont other = font;
    other.setPointSize(pointSize == 8 ? 12 : 8);
    const qreal otherWidth = QFontMetricsF(other, &art).tightBoundingRect(word).width();
    QVERIFY2(std::abs(ink - expected) <= 6,
        qPrintable(QStringLiteral("ink %1, expected %2").arg(ink).arg(expected)));
    QVERIFY(std::abs(ink - otherWidth) > 12);
}

void TestArtwork::defaultArt()
{
    Artwork art;
    QVERIFY(art.picture().isNull());
    QVERIFY(art.source().isEmpty());
    const QImage shot = paint(art, 320, 320);
    const QPixmap builtIn(QStringLiteral(":/art/cathedral.png"));
    if (builtIn.isNull()) {
        // Without the built-in picture the placeholder glow is painted: its centre colour at
        // (160, 126) of the 320 x 320 design box.
        QVERIFY2(near(shot.pixelColor(160, 126), QColor(QStringLiteral("#491c28")), 12),
            qPrintable(shot.pixelColor(160, 126).name()));
        QVERIFY(near(shot.pixelColor(300, 20), QColor(QStringLiteral("#08090b")), 30));
    } else {
        const QImage expected = builtIn.toImage().scaled(
            320, 320, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPoint probe(160, 60); // above the caption's shade
        const QPoint offset((expected.width() - 320) / 2, (expected.height() - 320) / 2);
        QVERIFY(near(shot.pixelColor(probe), expected.pixelColor(probe + offset), 24));
    }
    QVERIFY(captionInkWidth(shot, 320) > 0);
}

void TestArtwork::centreCrop_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QSize>("widgetSize");
    QTest::newRow("wide picture, square widget") << QSize(300, 100) << QSize(100, 100);
    QTest::newRow("tall picture, square widget") << QSize(100, 300) << QSize(120, 120);
    QTest::newRow("wide picture, wide widget") << QSize(300, 100) << QSize(260, 90);
    QTest::newRow("small picture scaled up") << QSize(30, 10) << QSize(150, 150);
}

// A picture in three bands (red, green, blue) along its long side shows only the green
// middle band once cropped to a square; the square sits centred in the widget.
void TestArtwork::centreCrop()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QSize, widgetSize);
    const bool wide = pictureSize.width() > pictureSize.height();
    QImage bands(pictureSize, QImage::Format_RGB32);
    const int length = wide ? pictureSize.width() : pictureSize.height();
    for (int i = 0; i < length; ++i) {
        const QColor color = i < length / 3 ? Qt::red : i < 2 * length / 3 ? Qt::green : Qt::blue;
        for (int j = 0; j < (wide ? pictureSize.height() : pictureSize.width()); ++j)
            bands.setPixelColor(wide ? i : j, wide ? j : i, color);
    }
    const QString path = m_dir.filePath(QStringLiteral("bands.png"));
    QVERIFY(bands.save(path));

    Artwork art;
    art.setSource(path);
    QCOMPARE(art.source(), path);
    const QImage shot = paint(art, widgetSize.width(), widgetSize.height());
    const int side = std::min(widgetSize.width(), widgetSize.height());
    const QRect square(
        (widgetSize.width() - side) / 2, (widgetSize.height() - side) / 2, side, side);
    for (const QPoint &p : { square.center(), square.topLeft() + QPoint(side / 8, side / 2),
             square.topLeft() + QPoint(side / 2, side / 8),
             square.bottomRight() - QPoint(side / 8, side / 8) })
        QVERIFY2(near(shot.pixelColor(p), Qt::green), qPrintable(shot.pixelColor(p).name()));
    QCOMPARE(captionInkWidth(shot.copy(square), side), 0); // no caption over a real picture
    // Rounded corners are clipped, and nothing is painted beside the square.
    QVERIFY(!near(shot.pixelColor(square.topLeft()), Qt::green));
    if (square.left() > 2)
        QVERIFY(!near(shot.pixelColor(1, widgetSize.height() / 2), Qt::green));
}

void TestArtwork::sourceOrder_data()
{
    QTest::addColumn<QString>("media");
    QTest::addColumn<bool>("sideCar");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<QString>("expected"); // "media", "sidecar", "fallback" or "" (default)
    QTest::addColumn<QColor>("color");
    QTest::newRow("embedded beats side-car and fallback")
        << "cover.flac" << true << true << "media" << QColor(Qt::green);
    QTest::newRow("side-car when nothing is embedded")
        << "cover-none.flac" << true << true << "sidecar" << QColor(Qt::magenta);
    QTest::newRow("fallback when there is no side-car")
        << "cover-none.mp3" << false << true << "fallback" << QColor(Qt::cyan);
    QTest::newRow("default art when there is nothing")
        << "cover-none.mp3" << false << false << "" << QColor();
    QTest::newRow("missing media file goes to the fallback")
        << "missing.mp3" << true << true << "fallback" << QColor(Qt::cyan);
}

void TestArtwork::sourceOrder()
{
    QFETCH(QString, media);
    QFETCH(bool, sideCar);
    QFETCH(bool, fallback);
    QFETCH(QString, expected);
    QFETCH(QColor, color);
    QTemporaryDir dir;
    const QString track = dir.filePath(QStringLiteral("Song.") + QFileInfo(media).suffix());
    if (QFileInfo::exists(fixturePath(media.toLatin1().constData())))
        QVERIFY(QFile::copy(fixturePath(media.toLatin1().constData()), track));
    const QString sideCarPath = dir.filePath(QStringLiteral("Song.jpg"));
    if (sideCar)
        QVERIFY(writeFile(sideCarPath, image(Qt::magenta, 12, 12, "JPG")));
    const QString fallbackPath = dir.filePath(QStringLiteral("folder.png"));
    if (fallback)
        QVERIFY(writeFile(fallbackPath, image(Qt::cyan, 12, 12)));

    Artwork art;
    art.setMediaSource(track, fallbackPath);
    const QString source = expected == QLatin1String("media") ? track
        : expected == QLatin1String("sidecar")                ? sideCarPath
        : expected == QLatin1String("fallback")               ? fallbackPath
                                                              : QString();
    QCOMPARE(art.source(), source);
    QCOMPARE(art.picture().isNull(), expected.isEmpty());
    const QImage shot = paint(art, 160, 160);
    if (!expected.isEmpty())
        QVERIFY2(near(shot.pixelColor(80, 80), color), qPrintable(shot.pixelColor(80, 80).name()));
    else
        QVERIFY(captionInkWidth(shot, 160) > 0);
}

// Same path, modification time and size with a picture already shown: no second search. The
// file's picture is swapped behind the widget's back (same size, time put back); the widget
// keeps the old one until the time changes.
void TestArtwork::cacheKeySkipsAnUnchangedFile()
{
    const QString path = m_dir.filePath(QStringLiteral("cached.mp3"));
    QVERIFY(writeFile(path, mp3WithBmp(Qt::red)));
    const QDateTime stamp = QDateTime::currentDateTimeUtc().addSecs(-3600);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

    Artwork art;
    art.setMediaSource(path);
    QVERIFY(near(art.picture().toImage().pixelColor(4, 4), Qt::red));
    const QFileInfo info(path);
    QCOMPARE(art.cacheKey(),
        QStringLiteral("%1|%2|%3")
            .arg(info.absoluteFilePath())
            .arg(stamp.toMSecsSinceEpoch())
            .arg(info.size()));

    const QByteArray blue = mp3WithBmp(Qt::blue);
    QCOMPARE(blue.size(), info.size());
    QVERIFY(writeFile(path, blue));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    art.setMediaSource(path);
    QVERIFY2(near(art.picture().toImage().pixelColor(4, 4), Qt::red), "the file was read again");
    art.setSource(path);
    QVERIFY(near(art.picture().toImage().pixelColor(4, 4), Qt::red));

    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp.addSecs(60), QFileDevice::FileModificationTime));
    }
    art.setMediaSource(path);
    QVERIFY(near(art.picture().toImage().pixelColor(4, 4), Qt::blue));
}

void TestArtwork::fileWithoutArtIsSearchedAgain()
{
    QTemporaryDir dir;
    const QString track = dir.filePath(QStringLiteral("Plain.mp3"));
    QVERIFY(QFile::copy(fixturePath("cover-none.mp3"), track));
    Artwork art;
    art.setMediaSource(track);
    QVERIFY(art.picture().isNull());
    QVERIFY(!art.cacheKey().isEmpty());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Plain.png")), image(Qt::yellow, 5, 5)));
    art.setMediaSource(track);
    QCOMPARE(art.source(), dir.filePath(QStringLiteral("Plain.png")));
    QVERIFY(!art.picture().isNull());
}

void TestArtwork::setSourceKinds()
{
    Artwork art;
    const QString picture = m_dir.filePath(QStringLiteral("plain.jpg"));
    QVERIFY(writeFile(picture, image(Qt::cyan, 6, 6, "JPG")));
    art.setSource(picture);
    QCOMPARE(art.source(), picture);
    QVERIFY(art.cacheKey().isEmpty());
    QVERIFY(!art.picture().isNull());

    // Audio suffixes, in any case, go through the media search.
    const QString upper = m_dir.filePath(QStringLiteral("LOUD.FLAC"));
    QVERIFY(QFile::copy(fixturePath("cover.flac"), upper));
    art.setSource(upper);
    QCOMPARE(art.source(), upper);
    QVERIFY(!art.cacheKey().isEmpty());
    QCOMPARE(art.picture().size(), QSize(32, 64));

    art.setSource(QString());
    QVERIFY(art.source().isEmpty());
    QVERIFY(art.cacheKey().isEmpty());
    QVERIFY(art.picture().isNull());

    // An image file that does not load leaves the default art.
    art.setSource(m_dir.filePath(QStringLiteral("absent.png")));
    QVERIFY(art.picture().isNull());
    QVERIFY(captionInkWidth(paint(art, 200, 200), 200) > 0);

    // So does a memory bomb.
    const QString bomb = m_dir.filePath(QStringLiteral("bomb.png"));
    QVERIFY(writeFile(bomb, pngClaimingHugeChunk()));
    art.setSource(picture);
    QVERIFY(!art.picture().isNull());
    art.setSource(bomb);
    QVERIFY(art.picture().isNull());
}

// The cover search meets pictures that would make the image library allocate gigabytes (the
// 1.2 KB FLAC found by fuzzing, a side-car file, libVLC's artwork file): each is passed over
// for the next source, and showing the track raises the peak memory by less than 64 MiB.
void TestArtwork::memoryBombsFallThrough_data()
{
    QTest::addColumn<QByteArray>("embedded"); // the FLAC's picture; empty: none
    QTest::addColumn<QByteArray>("sideCar"); // Song.png; empty: none
    QTest::addColumn<QByteArray>("artworkFile"); // the fallback libVLC names; empty: none
    QTest::addColumn<QString>("expected"); // "media", "sidecar", "fallback" or "" (default)

    const QByteArray bomb = pngClaimingHugeChunk();
    const QByteArray good = image(Qt::green, 40, 40);
    const QByteArray none;
    QTest::newRow("embedded bomb alone") << bomb << none << none << "";
    QTest::newRow("embedded bomb, then a side-car") << bomb << good << none << "sidecar";
    QTest::newRow("side-car bomb, then the artwork file") << none << bomb << good << "fallback";
    QTest::newRow("every source a bomb") << bomb << bomb << bomb << "";
    QTest::newRow("an ordinary embedded cover") << good << bomb << bomb << "media";
}

void TestArtwork::memoryBombsFallThrough()
{
    QFETCH(QByteArray, embedded);
    QFETCH(QByteArray, sideCar);
    QFETCH(QByteArray, artworkFile);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString track = dir.filePath(QStringLiteral("Song.flac"));
    const QByteArray picture
        = embedded.isEmpty() ? QByteArray() : flacBlock(6, flacPictureBody(3, embedded));
    QVERIFY(writeFile(track,
        "fLaC" + flacStreamInfo() + picture + flacBlock(1, QByteArray(16, '\0'), true)
            + audioTail()));
    const QString sideCarPath = dir.filePath(QStringLiteral("Song.png"));
    if (!sideCar.isEmpty())
        QVERIFY(writeFile(sideCarPath, sideCar));
    const QString artPath = dir.filePath(QStringLiteral("art.png"));
    if (!artworkFile.isEmpty())
        QVERIFY(writeFile(artPath, artworkFile));

    Artwork art;
    QImage shot;
    const qint64 riseKiB = PeakMemory::peakRiseKiB([&] {
        art.setMediaSource(track, artPath);
        shot = paint(art, 245, 245);
    });
    QVERIFY2(riseKiB < 64 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(riseKiB)));
    const QString source = expected == QLatin1String("media") ? track
        : expected == QLatin1String("sidecar")                ? sideCarPath
        : expected == QLatin1String("fallback")               ? artPath
                                                              : QString();
    QCOMPARE(art.source(), source);
    if (expected.isEmpty())
        QVERIFY(captionInkWidth(shot, 245) > 0);
    else
        QVERIFY(near(shot.pixelColor(120, 120), Qt::green));
}

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
