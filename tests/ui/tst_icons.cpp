// The symbol-font icon service: name resolution, outline and filled glyphs, the shared
// icons and their pixmap-cache keys, sizing, the disabled look and the file icons.
#include "ui/IconService.h"
#include "ui/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Goes through QIcon as a widget would. The fixed format makes pixels comparable between images
// and keeps colour and alpha as separate, unmultiplied values.
QImage render(const QIcon &icon, const QSize &size, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts each pixel with an alpha above 0, so the soft, half-transparent edges of a glyph count as
// well as its solid parts.
int opaqueCount(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

} // namespace

// The icons and the pixmap cache are shared by the whole process, so tests here can see what
// earlier ones left behind; a test that needs an empty cache clears it first. Whether two icons
// are the same is judged by cacheKey(), which is equal for copies that share one set of data, so
// it tells a reused icon from one that merely looks alike.
class TestIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other tests, so the resources are in place before the
    // first icon is asked for.
    void initTestCase() { initNoctyrResources(); }

    void codePoints_data()
    {
        QTest::addColumn<QString>("name");
        // The column is unsigned, so the codes in the rows need their u suffix: Qt Test compares
        // the streamed type with the column's type.
        QTest::addColumn<uint>("code");
        // Names whose symbols carry an old and a current code point resolve to the current.
        QTest::newRow("play alias") << "play" << 0xe037u;
        QTest::newRow("heart alias") << "heart" << 0xe87eu;
        // Both hearts have the same code point, so the code alone cannot tell them apart;
        // outlineAndFilledDiffer() checks that the drawings do differ.
        QTest::newRow("heart-filled same symbol") << "heart-filled" << 0xe87eu;
        QTest::newRow("appearance") << "appearance" << 0xe40au;
        QTest::newRow("close") << "close" << 0xe5cdu;
        QTest::newRow("film") << "film" << 0xe404u;
        QTest::newRow("drive") << "drive" << 0xf80eu;
        QTest::newRow("direct symbol search") << "search" << 0xef7au;
        QTest::newRow("direct symbol subtitles") << "subtitles" << 0xe048u;
        QTest::newRow("direct symbol shopping_bag") << "shopping_bag" << 0xf1ccu;
        // An unknown name gives 0 and not the code of some substitute symbol.
        QTest::newRow("unknown name") << "no-such-icon" << 0u;
    }
    void codePoints()
    {
        QFETCH(QString, name);
        QFETCH(uint, code);
        QCOMPARE(Icons::codePoint(name), code);
    }

    // Every name the player asks for must draw something.
    void everyUsedNameHasAGlyph_data()
    {
        QTest::addColumn<QString>("name");
        const char *names[] = { "play", "pause", "stop", "previous", "next", "shuffle", "repeat",
            "volume", "folder", "plus", "playlist", "equalizer", "heart", "heart-filled",
            "appearance", "settings", "link", "save", "remove", "minimize", "maximize", "close",
            "youtube", "fullscreen", "more-vertical", "chevron-left", "chevron-right", "music",
            "wave", "disc", "film", "audio-file", "drive", "computer", "brand", "subtitles",
            "search", "shopping_bag" };
        for (const char *name : names)
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyUsedNameHasAGlyph()
    {
        QFETCH(QString, name);
        // A valid entry could still hold an empty path, so both are checked before the drawing
        // itself.
        const Icons::GlyphPath &glyph = Icons::glyphPath(name);
        QVERIFY(glyph.valid);
        QVERIFY(!glyph.path.isEmpty());
        // The picture has 24 × 24 = 576 pixels. More than 20 touched ones rule out a blank glyph
        // while leaving room for thin symbols such as "minimize".
        QVERIFY(opaqueCount(render(Icons::icon(name, Qt::white), QSize(24, 24))) > 20);
    }

    void outlineAndFilledDiffer()
    {
        const QColor colour(QStringLiteral("#ef3048"));
        const QIcon outline = Icons::icon(QStringLiteral("heart"), colour);
        const QIcon filled = Icons::icon(QStringLiteral("heart-filled"), colour);
        QVERIFY(outline.cacheKey() != filled.cacheKey());
        // The keys must differ as well as the icons: pixmaps are cached under this text, so with
        // equal keys one heart would be handed out for the other.
        QVERIFY(Icons::pixmapKey(QStringLiteral("heart"), colour, QSize(24, 24), QIcon::Normal)
            != Icons::pixmapKey(
                QStringLiteral("heart-filled"), colour, QSize(24, 24), QIcon::Normal));
        const QImage a = render(outline, QSize(48, 48));
        const QImage b = render(filled, QSize(48, 48));
        QVERIFY(a != b);
        // The filled heart covers clearly more than its outline, and its centre is solid.
        QVERIFY(opaqueCount(b) > opaqueCount(a) * 3 / 2);
        // The centre pixel separates the two styles directly: solid in the filled heart, fully
        // clear inside the outline.
        QCOMPARE(qAlpha(b.pixel(24, 24)), 255);
        QCOMPARE(qAlpha(a.pixel(24, 24)), 0);
    }

    void oneIconPerNameAndColour()
    {
        const QIcon first = Icons::icon(QStringLiteral("play"), QColor(QStringLiteral("#ef3048")));
        // The colour is the same, only spelled in capitals. Icons are shared by name and colour
        // value, not by the text the colour came from.
        const QIcon again = Icons::icon(QStringLiteral("play"), QColor(QStringLiteral("#EF3048")));
        const QIcon other = Icons::icon(QStringLiteral("play"), QColor(QStringLiteral("#ff3048")));
        QCOMPARE(first.cacheKey(), again.cacheKey());
        QVERIFY(first.cacheKey() != other.cacheKey());
    }

    void pixmapKeyAndCache()
    {
        const QColor crimson(QStringLiteral("#ef3048"));
        const QString key
            = Icons::pixmapKey(QStringLiteral("play"), crimson, QSize(24, 24), QIcon::Normal);
        // The key holds the name, the colour as hex with alpha first, the size and the number of
        // the mode, where Normal is 0.
        QCOMPARE(key, QStringLiteral("umbx_ic_play_ffef3048_24x24_0"));
        // Alpha 08 and blue 10 make 08000010, and the leading zero is dropped, which leaves seven
        // digits. Width comes before height, and Disabled is mode 1.
        QCOMPARE(Icons::pixmapKey(QStringLiteral("stop"), QColor(0, 0, 0x10, 0x08), QSize(16, 32),
                     QIcon::Disabled),
            QStringLiteral("umbx_ic_stop_8000010_16x32_1"));

        // Starts from an empty cache, so the entry found below can only come from the pixmap()
        // call in between.
        QPixmapCache::clear();
        const QIcon icon = Icons::icon(QStringLiteral("play"), crimson);
        const QPixmap first = icon.pixmap(QSize(24, 24));
        QPixmap cached;
        QVERIFY(QPixmapCache::find(key, &cached));
        // Equal cache keys mean that the cache holds the very pixmap that was handed out, not a
        // second drawing of it.
        QCOMPARE(cached.cacheKey(), first.cacheKey());
        // The second paint at that size is the cached pixmap, not a new drawing.
        QCOMPARE(icon.pixmap(QSize(24, 24)).cacheKey(), first.cacheKey());
    }

    void emptySizeGivesNullPixmap()
    {
        // The engine is asked directly, so the null pixmap is its own answer and not one shaped by
        // QIcon. One side of 0 is enough to get it.
        Icons::Engine engine(QStringLiteral("play"), Qt::white);
        QVERIFY(engine.pixmap(QSize(0, 24), QIcon::Normal, QIcon::Off).isNull());
    }

    void tallRequestIsCentred()
    {
        // A 16 × 32 request draws the 16 px glyph in the middle 16 rows.
        const QIcon icon = Icons::icon(QStringLiteral("stop"), Qt::white);
        const QImage tall = render(icon, QSize(16, 32));
        const QImage square = render(icon, QSize(16, 16));
        QCOMPARE(tall.size(), QSize(16, 32));
        // The 32 - 16 = 16 spare rows are split evenly, 8 above and 8 below, so the glyph begins
        // at row 8 and equals the square drawing pixel for pixel.
        QCOMPARE(tall.copy(0, 8, 16, 16), square);
        QCOMPARE(opaqueCount(tall.copy(0, 0, 16, 8)), 0);
        QCOMPARE(opaqueCount(tall.copy(0, 24, 16, 8)), 0);
        // Without this, two blank pictures would pass the comparisons above.
        QVERIFY(opaqueCount(square) > 40);
    }

    void disabledAlpha()
    {
        const QIcon icon = Icons::icon(QStringLiteral("stop"), Qt::white);
        const QImage normal = render(icon, QSize(48, 48));
        const QImage disabled = render(icon, QSize(48, 48), QIcon::Disabled);
        // The middle of "stop" is solid, so the alpha read there is that of the whole glyph and
        // not of a softened edge: 255 normally, 80 when disabled.
        QCOMPARE(qAlpha(normal.pixel(24, 24)), 255);
        QCOMPARE(qAlpha(disabled.pixel(24, 24)), 80);
    }

    void suffixIcons_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("iconName");
        // Capitals in the suffix must not matter. A name without a suffix gets "music", the same
        // icon as mp3.
        QTest::newRow("upper-case flac") << "Song.FLAC"
                                         << "wave";
        QTest::newRow("wav") << "take.wav"
                             << "wave";
        QTest::newRow("ogg") << "a.ogg"
                             << "disc";
        QTest::newRow("m4a") << "a.M4A"
                             << "audio-file";
        QTest::newRow("mixed-case webm") << "clip.WebM"
                                         << "film";
        QTest::newRow("mp4") << "clip.mp4"
                             << "film";
        QTest::newRow("avi") << "clip.avi"
                             << "film";
        QTest::newRow("mkv") << "clip.mkv"
                             << "film";
        QTest::newRow("mov") << "clip.mov"
                             << "film";
        QTest::newRow("mp3") << "track.mp3"
                             << "music";
        QTest::newRow("no suffix") << "README"
                                   << "music";
    }
    void suffixIcons()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, iconName);
        // The suffix keeps the case of the file name ("FLAC", "WebM"), so ignoring case is left to
        // suffixIconName(). For README it is empty.
        const QString suffix = QFileInfo(fileName).suffix();
        QCOMPARE(Icons::suffixIconName(suffix), iconName);
        const QIcon expected = Icons::icon(iconName, QColor(QStringLiteral("#bfc2c7")));
        // The icon has to be the shared one for that name and colour, not a new one that looks the
        // same.
        QCOMPARE(Icons::suffixIcon(suffix).cacheKey(), expected.cacheKey());
        // The file views see the same icon for a file of that name.
        QTemporaryDir dir;
        // The file is really created, so the provider is asked about an existing plain file; the
        // temporary directory removes it again at the end of the row.
        const QString path = QDir(dir.path()).filePath(fileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(
            MaterialFileIcons::shared()->icon(QFileInfo(path)).cacheKey(), expected.cacheKey());
    }

    void fileIconsForPlacesAndTypes()
    {
        const QColor chrome(QStringLiteral("#d9d6d5"));
        MaterialFileIcons *icons = MaterialFileIcons::shared();
        QCOMPARE(icons, MaterialFileIcons::shared());
        // The root is a directory too, so it has to be recognised before the general folder case,
        // which the temporary directory stands for below.
        QCOMPARE(icons->icon(QFileInfo(QDir::rootPath())).cacheKey(),
            Icons::icon(QStringLiteral("drive"), chrome).cacheKey());
        QCOMPARE(icons->icon(QFileInfo(QDir::tempPath())).cacheKey(),
            Icons::icon(QStringLiteral("folder"), chrome).cacheKey());
        // Computer and Network share one icon. The types without a symbol of their own, such as
        // Desktop and Trashcan, get the same one as a plain file.
        const QList<QPair<QFileIconProvider::IconType, QString>> types {
            { QFileIconProvider::Computer, QStringLiteral("computer") },
            { QFileIconProvider::Network, QStringLiteral("computer") },
            { QFileIconProvider::Drive, QStringLiteral("drive") },
            { QFileIconProvider::Folder, QStringLiteral("folder") },
            { QFileIconProvider::Desktop, QStringLiteral("audio-file") },
            { QFileIconProvider::Trashcan, QStringLiteral("audio-file") },
            { QFileIconProvider::File, QStringLiteral("audio-file") },
        };
        for (const auto &[type, name] : types)
            QCOMPARE(icons->icon(type).cacheKey(), Icons::icon(name, chrome).cacheKey());
    }

    void glyphFillsShorterSide()
    {
        // "stop" is a square of 12 × 12 in a 24 px em: at 48 px it spans half the width,
        // centred.
        const QImage image = render(Icons::icon(QStringLiteral("stop"), Qt::white), QSize(48, 48));
        // The limits start the wrong way round, so the first solid pixel sets all four of them.
        int left = 48, right = -1, top = 48, bottom = -1;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                if (qAlpha(image.pixel(x, y)) > 128) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
        // In a 48 px picture the columns run from 0 to 47, so a centred glyph has left + right =
        // 47: columns 12 to 35, for example. The margin of 2 allows for rounding at the edges.
        QVERIFY2(qAbs((left + right) - 47) <= 2,
            qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
        QVERIFY2(qAbs((top + bottom) - 47) <= 2,
            qPrintable(QStringLiteral("%1..%2").arg(top).arg(bottom)));
        // Also catches a blank picture. Its untouched limits 48 and -1 add up to 47 and pass both
        // centring checks, but right - left is then -49.
        QVERIFY(right - left > 16);
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
