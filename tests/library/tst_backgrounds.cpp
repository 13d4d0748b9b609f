// The built-in backgrounds: every one is embedded under the name sessions store, loads at full
// size, and is dark enough to sit behind the player's text; stored paths resolve to a picture
// that exists; the carousel pages wrap; the tiles' small copies never take the backdrop's place
// in the pixmap cache.
#include "library/Backgrounds.h"
#include "library/PictureDecoder.h"
#include "ui/Resources.h"

#include <QPixmapCache>
#include <QTemporaryDir>
#include <QtTest>

using PictureDecoder::Format;

// Each _data function fills the rows that the test of the same name fetches, so columns and
// fetches must change together. The expectations hang on the catalogue's order: two pictures share
// a page, which fixes the indexes, page numbers, labels and tool tips below, so a new or moved
// picture changes several tests at once. The pixmap cache is shared by the whole process and
// emptied before every row, so the cache checks see what their own row put there.
class TestBackgrounds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initNoctyrResources(); }
    // Qt Test runs this before every data row, not just once per test. A picture left by an
    // earlier row could otherwise satisfy a lookup or break a check that nothing was cached.
    void init() { QPixmapCache::clear(); }

    void builtInPictures_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Format>("format");
        const auto row = [](int index, const char *title, const char *file, Format format) {
            QTest::newRow(title) << index << QString::fromUtf8(title)
                                 << QStringLiteral(":/art/backgrounds/") + QString::fromUtf8(file)
                                 << format;
        };
        row(0, "Cathedral of the Fallen", "Cathedral of the Fallen.jpg", Format::Jpeg);
        row(1, "The Dark Queen", "The Dark Queen.jpg", Format::Jpeg);
        row(2, "Queen of the Noctyr", "Queen of the Noctyr.jpg", Format::Jpeg);
        row(3, "Crimson Mother", "Crimson Mother.jpg", Format::Jpeg);
        row(4, "Black Rose", "Black Rose.jpg", Format::Jpeg);
        row(5, "Sorrow", "Sorrow.jpg", Format::Jpeg);
        row(6, "Night Hag", "Night Hag.jpg", Format::Jpeg);
        // The title has the typographic apostrophe, the resource the straight one.
        row(7, "Seraph\u2019s Thorn", "Seraph's Thorn.jpg", Format::Jpeg);
        // The file name has underscores and a capital "Of" where the title has spaces and "of", so
        // a title cannot be worked out from its file name.
        row(8, "Crown of Ash", "Crown_Of_Ash.png", Format::Png);
        row(9, "Fenris", "Fenris.png", Format::Png);
        row(10, "Behemoth", "Behemoth.jpg", Format::Jpeg);
        row(11, "Leviathan", "Leviathan.jpg", Format::Jpeg);
    }
    void builtInPictures()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, path);
        QFETCH(Format, format);
        // Comes first so that at(index) stays in range: a failed QCOMPARE returns from the test.
        // The 12 also stands in the page labels and gives the 6 pages.
        QCOMPARE(Backgrounds::builtIn().size(), 12);
        QCOMPARE(Backgrounds::builtIn().at(index).title, title);
        QCOMPARE(Backgrounds::builtIn().at(index).path, path);
        QCOMPARE(Backgrounds::indexOf(path), index);

        // Read the way the backdrop reads a picture, and by what its bytes are, not its name.
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const std::optional<PictureDecoder::Header> header = PictureDecoder::inspect(file);
        // A failed check returns here, so an empty optional is not dereferenced below.
        QVERIFY(header);
        QCOMPARE(header->format, format);
        // The side limit is the one for backdrops; a 1920 × 1080 picture must come through it
        // unreduced.
        const QImage image = PictureDecoder::decodeFile(path, PictureDecoder::kBackgroundSide);
        QCOMPARE(image.size(), QSize(1920, 1080));
        QVERIFY(!image.hasAlphaChannel());

        // Dark, with crimson in it: the backdrop dims it further, and light text sits on it.
        qint64 lightness = 0;
        int crimson = 0;
        // Every sixth pixel both ways gives 320 × 180 = 57,600 samples. The size was checked
        // above, so the count cannot be zero when it divides the sum.
        int samples = 0;
        for (int y = 0; y < image.height(); y += 6) {
            for (int x = 0; x < image.width(); x += 6) {
                const QColor c = image.pixelColor(x, y);
                lightness += c.lightness();
                // Adds 1 or 0. (130, 60, 50) counts, as 130 is over 120, 120 and 100; (130, 70,
                // 50) does not, as twice the green is 140.
                crimson += c.red() > 120 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
                ++samples;
            }
        }
        // Lightness runs from 0 to 255 and the division drops the fraction, so a mean of 69.9
        // still passes as 69.
        QVERIFY2(lightness / samples < 70, qPrintable(QString::number(lightness / samples)));
        QVERIFY(crimson > 0);
    }

    // Three outcomes are pinned down: an old resource name leads to its successor, an unknown
    // resource or an empty string to the default, and a path outside the resources comes back
    // unchanged.
    void resolveStoredPath_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("resolved");
        const QString cathedral = Backgrounds::defaultBackground();
        QTest::newRow("empty") << QString() << cathedral;
        QTest::newRow("the default") << cathedral << cathedral;
        QTest::newRow("a built-in") << ":/art/backgrounds/Fenris.png"
                                    << ":/art/backgrounds/Fenris.png";
        // Folder and file name both differ from today's, so swapping the suffix would not be
        // enough to find the successor.
        QTest::newRow("old cathedral") << ":/art/cathedral-original.png"
                                       << ":/art/backgrounds/Cathedral of the Fallen.jpg";
        QTest::newRow("old dark queen") << ":/art/backgrounds/DarkQueen.png"
                                        << ":/art/backgrounds/The Dark Queen.jpg";
        QTest::newRow("old night hag") << ":/art/backgrounds/Night Hag.png"
                                       << ":/art/backgrounds/Night Hag.jpg";
        QTest::newRow("old seraph's thorn") << ":/art/backgrounds/Seraph's Thorn.png"
                                            << ":/art/backgrounds/Seraph's Thorn.jpg";
        QTest::newRow("missing resource") << ":/art/backgrounds/Gone.jpg" << cathedral;
        // The folder exists in the resources but is no picture, so existence alone must not be
        // accepted.
        QTest::newRow("resource folder") << ":/art/backgrounds" << cathedral;
        QTest::newRow("typographic apostrophe is another name")
            << QString::fromUtf8(":/art/backgrounds/Seraph\u2019s Thorn.jpg") << cathedral;
        // The default does not step in for ordinary files, so a caller can be handed a path with
        // nothing behind it.
        QTest::newRow("file that is gone") << "/nowhere/pictures/moon.png"
                                           << "/nowhere/pictures/moon.png";
        QTest::newRow("relative file name") << "moon.png"
                                            << "moon.png";
    }
    void resolveStoredPath()
    {
        QFETCH(QString, stored);
        QFETCH(QString, resolved);
        QCOMPARE(Backgrounds::resolveStoredPath(stored), resolved);
    }

    void resolveKeepsExistingFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("my background.png"));
        // A real, decodable picture, so the result does not depend on whether resolving looks at
        // the file's content or just its existence.
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        QVERIFY(picture.save(path));
        QCOMPARE(Backgrounds::resolveStoredPath(path), path);
    }

    // The page is the picture's index divided by two, counted from 0, while labels count pictures
    // from 1. Fenris has index 9, so it is on page 4, labelled 9–10.
    void paging_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("label");
        // Stored under an old name, found on the first page once resolved.
        QTest::newRow("dark queen") << ":/art/backgrounds/DarkQueen.png" << 0 << 0 << "1–2 / 12";
        // Index 1 is on page 0, and one back is -1. C++ leaves -1 % 6 at -1, so wrapping to 5
        // takes more than a plain remainder.
        QTest::newRow("previous from the first")
            << ":/art/backgrounds/The Dark Queen.jpg" << -1 << 5 << "11–12 / 12";
        QTest::newRow("next from the last")
            << ":/art/backgrounds/Leviathan.jpg" << 1 << 0 << "1–2 / 12";
        QTest::newRow("fenris") << ":/art/backgrounds/Fenris.png" << 0 << 4 << "9–10 / 12";
        // Sorrow has index 5 and so page 2; 2 + 7 = 9 wraps to 3.
        QTest::newRow("seven pages on") << ":/art/backgrounds/Sorrow.jpg" << 7 << 3 << "7–8 / 12";
        // 2 - 7 = -5 wraps to 1.
        QTest::newRow("seven pages back")
            << ":/art/backgrounds/Sorrow.jpg" << -7 << 1 << "3–4 / 12";
    }
    void paging()
    {
        QFETCH(QString, stored);
        QFETCH(int, step);
        QFETCH(int, page);
        QFETCH(QString, label);
        QCOMPARE(Backgrounds::pageCount(), 6);
        const int shown = Backgrounds::pageOf(Backgrounds::resolveStoredPath(stored));
        // -1 means "on no page". It must be caught before stepping, where wrapping could turn it
        // into a believable page number.
        QVERIFY(shown >= 0);
        QCOMPARE(Backgrounds::steppedPage(shown, step), page);
        QCOMPARE(Backgrounds::pageLabel(page), label);
    }

    void pageTexts()
    {
        // The default is a picture outside the twelve, so the carousel has no page for it.
        QCOMPARE(Backgrounds::pageOf(Backgrounds::defaultBackground()), -1);
        QCOMPARE(Backgrounds::pageOf(QStringLiteral("/home/me/moon.png")), -1);
        QCOMPARE(Backgrounds::pageToolTip(0),
            QStringLiteral("Page 1 (Cathedral of the Fallen / The Dark Queen)"));
        QCOMPARE(Backgrounds::pageToolTip(3),
            QString::fromUtf8("Page 4 (Night Hag / Seraph\u2019s Thorn)"));
        // Pages run from 0 to 5, so 6 is the first index past the end and gives an empty text.
        QCOMPARE(Backgrounds::pageToolTip(6), QString());
    }

    // The advice is 2 px smaller than the given size in each direction: 260 × 700 becomes 258 ×
    // 698. The sharper size doubles that reduced one, not the original.
    void sidebarSizeAdvice()
    {
        QCOMPARE(Backgrounds::sidebarSizeAdvice(QSize(260, 700)),
            QString::fromUtf8("<b>Recommended size</b><br>258 × 698 px<br><br>"
                              "<b>Sharper · 2× resolution</b><br>516 × 1396 px"));
    }

    // The copy covers the tile and is not cropped, so one side may stick out: 370 × 9 / 16 = 208.1
    // gives 208 for a tile 188 high.
    void tilePicture_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("tile");
        QTest::addColumn<QSize>("expected");
        // A 16:9 picture into a wider tile is as wide as the tile; JPEG decodes at 1/4 and is
        // scaled the rest of the way, PNG is scaled while decoding.
        QTest::newRow("jpeg, tile at 2x")
            << ":/art/backgrounds/Sorrow.jpg" << QSize(370, 188) << QSize(370, 208);
        QTest::newRow("jpeg, tile at 1x")
            << ":/art/backgrounds/Sorrow.jpg" << QSize(185, 94) << QSize(185, 104);
        QTest::newRow("png, tile at 2x")
            << ":/art/backgrounds/Fenris.png" << QSize(370, 188) << QSize(370, 208);
        // Taller than the picture's proportions: as high as the tile.
        QTest::newRow("narrow tile")
            << ":/art/backgrounds/Black Rose.jpg" << QSize(100, 94) << QSize(167, 94);
        // Never scaled up.
        QTest::newRow("tile larger than the picture")
            << ":/art/backgrounds/Leviathan.jpg" << QSize(4000, 3000) << QSize(1920, 1080);
    }
    void tilePicture()
    {
        QFETCH(QString, path);
        QFETCH(QSize, tile);
        QFETCH(QSize, expected);
        const QPixmap picture = Backgrounds::tilePicture(path, tile);
        QCOMPARE(picture.size(), expected);
        // Cached under its own key, and again found there.
        QPixmap cached;
        QVERIFY(QPixmapCache::find(Backgrounds::tilePictureKey(path, tile), &cached));
        // Equal cache keys mean the same pixmap data; equal sizes would also fit a second decode.
        QCOMPARE(cached.cacheKey(), picture.cacheKey());
        QCOMPARE(Backgrounds::tilePicture(path, tile).cacheKey(), picture.cacheKey());
        // The picture's own path stays the backdrop's key.
        QVERIFY(!QPixmapCache::find(path, &cached));
    }

    void tilesLeaveTheBackdropsPictureWhole()
    {
        // The backdrop caches the full picture under its path; a tile shown after it must not
        // replace it with its small copy.
        const QString path = Backgrounds::builtIn().at(2).path;
        const QPixmap full
            = PictureDecoder::decodeFilePixmap(path, PictureDecoder::kBackgroundSide);
        // At four bytes a pixel the picture takes 8,100 KiB, which fits Qt's default cache limit
        // of 10,240 KiB with room left for the tile's copy of about 300 KiB.
        QVERIFY(QPixmapCache::insert(path, full));
        // Makes sure a copy was really produced; without one the check below would prove nothing.
        QVERIFY(!Backgrounds::tilePicture(path, QSize(370, 188)).isNull());
        QPixmap cached;
        QVERIFY(QPixmapCache::find(path, &cached));
        QCOMPARE(cached.size(), QSize(1920, 1080));
    }

    void tilePictureOfNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("tile");
        QTest::newRow("missing resource") << ":/art/backgrounds/Gone.jpg" << QSize(370, 188);
        QTest::newRow("empty path") << QString() << QSize(370, 188);
        QTest::newRow("empty tile") << ":/art/backgrounds/Sorrow.jpg" << QSize(0, 94);
        // The file is there to be opened but holds text, so it is the decoding that has to fail.
        QTest::newRow("not a picture") << ":/material/codepoints.txt" << QSize(370, 188);
    }
    void tilePictureOfNothing()
    {
        QFETCH(QString, path);
        QFETCH(QSize, tile);
        QVERIFY(Backgrounds::tilePicture(path, tile).isNull());
        QPixmap cached;
        // A failure must leave no entry behind that a later lookup would take for a picture.
        QVERIFY(!QPixmapCache::find(Backgrounds::tilePictureKey(path, tile), &cached));
    }
};

// QPixmap needs a GUI application object, which this macro creates before the tests run. The moc
// include has to follow the class, because Q_OBJECT is used in a source file.
QTEST_MAIN(TestBackgrounds)
#include "tst_backgrounds.moc"
