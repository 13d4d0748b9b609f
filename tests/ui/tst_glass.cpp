// The backdrop and its glass: the background as painted, the blurred picture behind each
// card, the darkening gradient, picture changes, fallbacks and the size cache.
#include "CoverBytes.h"
#include "TestHelpers.h"
#include "ui/Backdrop.h"
#include "ui/FormatsBar.h"
#include "ui/GlassPanel.h"
#include "ui/Resources.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <QVBoxLayout>

namespace {

// The gradient's alpha at position t (0 … 1) along the card's diagonal.
double shadeAlpha(double t)
{
    if (t <= 0.55)
        return 215.0 + (120.0 - 215.0) * (t / 0.55);
    return 120.0 + (0.0 - 120.0) * ((t - 0.55) / 0.45);
}

QColor darkened(const QColor &c, double alpha)
{
    const double k = 1.0 - alpha / 255.0;
    return QColor(int(c.red() * k + 0.5), int(c.green() * k + 0.5), int(c.blue() * k + 0.5));
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const QColor &a, const QColor &b)
{
    return QStringLiteral("got %1, expected %2").arg(a.name(), b.name());
}

} // namespace

class TestGlass : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_redBlue;
    QString m_green;

    QString writeImage(const QString &name, const std::function<void(QImage &)> &draw)
    {
        QImage image(400, 300, QImage::Format_RGB32);
        draw(image);
        const QString path = QDir(m_dir.path()).filePath(name);
        image.save(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        initNoctyrResources();
        QVERIFY(m_dir.isValid());
        m_redBlue = writeImage(QStringLiteral("red-blue.png"), [](QImage &image) {
            image.fill(QColor(0, 0, 255));
            QPainter(&image).fillRect(0, 0, 200, 300, QColor(255, 0, 0));
        });
        m_green = writeImage(
            QStringLiteral("green.png"), [](QImage &image) { image.fill(QColor(0, 255, 0)); });
    }

    void init() { QPixmapCache::clear(); }

    void backgroundIsDimmedPicture()
    {
        Backdrop backdrop(m_redBlue);
        backdrop.resize(400, 300);
        const QImage shot = backdrop.grab().toImage();
        // 42 % of the picture over #080808.
        const QColor red(
            int(255 * 0.42 + 8 * 0.58 + 0.5), int(8 * 0.58 + 0.5), int(8 * 0.58 + 0.5));
        QVERIFY2(near(shot.pixelColor(50, 150), red, 2),
            qPrintable(describe(shot.pixelColor(50, 150), red)));
        QVERIFY(shot.pixelColor(350, 150).blue() > 100);
    }

    void cardFillIsDarkenedBlurBehindIt()
    {
        Backdrop backdrop(m_redBlue);
        backdrop.resize(400, 300);
        auto *card = panel(&backdrop);
        card->setGeometry(20, 40, 160, 120);
        const QImage glass = backdrop.glassPicture().toImage();
        const QImage shot = backdrop.grab().toImage();

        // Along the card's diagonal the fill is the glass behind that point, darkened by the
        // gradient's alpha there.
        for (double t : { 0.2, 0.5, 0.8, 0.95 }) {
            const QPoint inCard(int(4 + t * 152), int(4 + t * 112));
            const QPoint inBackdrop = inCard + QPoint(20, 40);
            const QColor expected = darkened(glass.pixelColor(inBackdrop), shadeAlpha(t));
            const QColor got = shot.pixelColor(inBackdrop);
            QVERIFY2(near(got, expected, 5), qPrintable(describe(got, expected)));
        }
        // The glass itself is the dimmed red of the picture there, and the fill is red-tinted.
        QVERIFY(glass.pixelColor(100, 100).red() > 90);
        QVERIFY(shot.pixelColor(170, 150).red() > shot.pixelColor(30, 50).red());

        // A card over the border of the two halves sees the blur mixing them.
        const QColor edge = glass.pixelColor(200, 150);
        QVERIFY(edge.red() > 20 && edge.blue() > 20);
    }

    void changingThePictureChangesTheGlass()
    {
        Backdrop backdrop(m_redBlue);
        backdrop.resize(400, 300);
        auto *card = panel(&backdrop);
        card->setGeometry(20, 40, 160, 120);
        const QColor before = backdrop.grab().toImage().pixelColor(170, 150);
        QVERIFY(before.red() > before.green());
        const int blurs = backdrop.blurCount();

        backdrop.setImagePath(m_green);
        QCOMPARE(backdrop.blurCount(), blurs + 1);
        QVERIFY(backdrop.cachedSizes().isEmpty());
        const QColor after = backdrop.grab().toImage().pixelColor(170, 150);
        QVERIFY2(after.green() > after.red() + 20, qPrintable(after.name()));

        // Setting the same picture again changes nothing.
        backdrop.setImagePath(m_green);
        QCOMPARE(backdrop.blurCount(), blurs + 1);
    }

    void unloadablePictureLeavesPlainDark()
    {
        Backdrop backdrop(m_redBlue);
        backdrop.resize(400, 300);
        auto *card = panel(&backdrop);
        card->setGeometry(20, 40, 160, 120);
        backdrop.setImagePath(QDir(m_dir.path()).filePath(QStringLiteral("missing.png")));
        const QImage shot = backdrop.grab().toImage();
        QCOMPARE(shot.pixelColor(300, 250), QColor(8, 8, 8));
        QCOMPARE(backdrop.glassPicture().toImage().pixelColor(100, 100), QColor(8, 8, 8));
        const QColor inCard = shot.pixelColor(170, 150);
        QVERIFY(inCard.red() <= 8 && inCard == QColor(inCard.red(), inCard.red(), inCard.red()));
    }

    void missingFileFallsBackToCathedral_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        QTest::newRow("no such file") << QStringLiteral("/no/such/picture.png");
        QTest::newRow("no such resource") << QStringLiteral(":/art/none.png");
        // A picture whose header would make the image library take 2 GiB
        const QString bomb = QDir(m_dir.path()).filePath(QStringLiteral("bomb.png"));
        QVERIFY(writeFile(bomb, CoverBytes::pngClaimingHugeChunk()));
        QTest::newRow("memory bomb") << bomb;
    }
    void missingFileFallsBackToCathedral()
    {
        QFETCH(QString, path);
        Backdrop backdrop(path);
        QCOMPARE(backdrop.imagePath(), QStringLiteral(":/art/cathedral.png"));
        backdrop.resize(320, 180);
        const QImage shot = backdrop.grab().toImage();
        // Not a plain dark fill: the picture is there.
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 9)
            for (int x = 0; x < shot.width(); x += 9)
                colours.insert(shot.pixel(x, y));
        QVERIFY(colours.size() > 30);
    }

    void outsideABackdropOnlyTheGradient()
    {
        QWidget loose;
        loose.resize(100, 100);
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            QPainterPath path;
            path.addRect(0, 0, 100, 100);
            paintGlass(&painter, &loose, path);
        }
        const QColor nearCorner = image.pixelColor(99, 99);
        QVERIFY(nearCorner.red() > 245);
        const QColor middle = image.pixelColor(50, 50);
        const QColor expected = darkened(Qt::white, shadeAlpha(0.5));
        QVERIFY2(near(middle, expected, 4), qPrintable(describe(middle, expected)));
    }

    void sizeCacheKeepsFourMostRecent()
    {
        Backdrop backdrop(m_redBlue);
        const QList<QSize> sizes { { 300, 200 }, { 320, 200 }, { 340, 200 }, { 360, 200 } };
        for (const QSize &size : sizes) {
            backdrop.resize(size);
            backdrop.glassPicture();
        }
        QCOMPARE(backdrop.cachedSizes(), QList<QSize>({ sizes[3], sizes[2], sizes[1], sizes[0] }));
        const int drawn = backdrop.sizePictureCount();
        QCOMPARE(drawn, 4);

        // Back to a size seen: its pictures come from the cache and move to the front.
        backdrop.resize(sizes[1]);
        const qint64 reusedKey = backdrop.glassPicture().cacheKey();
        QCOMPARE(backdrop.sizePictureCount(), drawn);
        QCOMPARE(backdrop.cachedSizes(), QList<QSize>({ sizes[1], sizes[3], sizes[2], sizes[0] }));

        // A fifth size drops the least recently used one (the first).
        backdrop.resize(400, 200);
        backdrop.glassPicture();
        QCOMPARE(backdrop.sizePictureCount(), drawn + 1);
        QCOMPARE(backdrop.cachedSizes(),
            QList<QSize>({ QSize(400, 200), sizes[1], sizes[3], sizes[2] }));
        backdrop.resize(sizes[0]);
        backdrop.glassPicture();
        QCOMPARE(backdrop.sizePictureCount(), drawn + 2);
        backdrop.resize(sizes[1]);
        QCOMPARE(backdrop.glassPicture().cacheKey(), reusedKey);

        // Resizing never recomputes the blur.
        QCOMPARE(backdrop.blurCount(), 1);
    }

    // What reaches the window (the backing store), not only a fresh render: cards keep their
    // pixels between paints, so moving them over the backdrop, scrolling them or changing
    // the picture must still leave the glass that lies behind them.
    void onScreenGlassFollowsMovesAndPictures()
    {
        Backdrop backdrop(m_redBlue);
        backdrop.resize(400, 300);
        auto *layout = new QVBoxLayout(&backdrop);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setStyleSheet(QStringLiteral(
            "QScrollArea, QScrollArea > QWidget > QWidget {background:transparent;}"));
        area->viewport()->setAutoFillBackground(false);
        layout->addWidget(area);
        auto *content = new QWidget;
        content->setAutoFillBackground(false);
        content->setFixedSize(380, 700);
        auto *card = panel(content);
        card->setGeometry(20, 40, 300, 120);
        area->setWidget(content);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));

        auto onScreen = [&] {
            QCoreApplication::processEvents();
            return backdrop.screen()
                ->grabWindow(backdrop.winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        auto rendered
            = [&] { return backdrop.grab().toImage().convertToFormat(QImage::Format_RGB32); };
        auto sameInCard = [&](const QImage &a, const QImage &b) {
            const QRect r(card->mapTo(&backdrop, QPoint(0, 0)), card->size());
            const QRect visible = r.intersected(area->viewport()->geometry());
            for (int y = visible.top(); y <= visible.bottom(); y += 3)
                for (int x = visible.left(); x <= visible.right(); x += 3)
                    if (!near(a.pixelColor(x, y), b.pixelColor(x, y), 3))
                        return false;
            return true;
        };
        QTRY_VERIFY(sameInCard(onScreen(), rendered()));

        // Moving the card across the red-blue border changes what is behind it.
        card->move(120, 60);
        QTRY_VERIFY(sameInCard(onScreen(), rendered()));
        // Scrolling moves it over the backdrop too.
        area->verticalScrollBar()->setValue(30);
        QTRY_VERIFY(sameInCard(onScreen(), rendered()));
        // A card inside a card moves with it.
        auto *inner = new FormatsBar(card);
        inner->setGeometry(10, 10, 200, 60);
        inner->show();
        QTRY_VERIFY(sameInCard(onScreen(), rendered()));
        card->move(20, 60);
        QTRY_VERIFY(sameInCard(onScreen(), rendered()));
        // A new picture reaches the card on screen.
        backdrop.setImagePath(m_green);
        QTRY_VERIFY(sameInCard(onScreen(), rendered()));
        const QPoint inCard = card->mapTo(&backdrop, QPoint(200, 100));
        QVERIFY(onScreen().pixelColor(inCard).green() > 40);
    }

    void sidebarPictureCoversAnchoredAtBottom()
    {
        // Thirds across: blue | red over green | blue. Covering a 100 × 300 panel scales the
        // square picture three times, centred: only the middle third shows, red above green.
        const QString picture = QDir(m_dir.path()).filePath(QStringLiteral("sidebar.png"));
        {
            QImage image(90, 90, QImage::Format_RGB32);
            image.fill(QColor(0, 0, 255));
            QPainter painter(&image);
            painter.fillRect(30, 0, 30, 45, QColor(255, 0, 0));
            painter.fillRect(30, 45, 30, 45, QColor(0, 255, 0));
            painter.end();
            QVERIFY(image.save(picture));
        }
        Backdrop backdrop(m_green);
        backdrop.resize(300, 400);
        auto *sidebar = panel(&backdrop);
        sidebar->setObjectName(QStringLiteral("layoutSidebar"));
        sidebar->setProperty("sidebarBackground", picture);
        sidebar->setGeometry(20, 20, 100, 300);
        QImage shot = backdrop.grab().toImage();
        const QColor top = shot.pixelColor(70, 60);
        const QColor bottom = shot.pixelColor(70, 280);
        QVERIFY2(top.red() > 200 && top.green() < 40, qPrintable(top.name()));
        QVERIFY2(bottom.green() > 200 && bottom.red() < 40, qPrintable(bottom.name()));
        for (int y = 25; y < 315; y += 10)
            QVERIFY(shot.pixelColor(25, y).blue() < 60 && shot.pixelColor(114, y).blue() < 60);

        // A picture that does not load, or would take gigabytes, falls back to the default
        // sidebar picture.
        const QString bomb = QDir(m_dir.path()).filePath(QStringLiteral("sidebar-bomb.png"));
        QVERIFY(writeFile(bomb, CoverBytes::pngClaimingHugeChunk()));
        for (const QString &path : { QStringLiteral("/no/such/sidebar.png"), bomb }) {
            sidebar->setProperty("sidebarBackground", path);
            sidebar->update();
            shot = backdrop.grab().toImage();
            QSet<QRgb> colours;
            for (int y = 200; y < 315; y += 4)
                for (int x = 25; x < 115; x += 4)
                    colours.insert(shot.pixel(x, y));
            QVERIFY2(colours.size() > 40, qPrintable(path));
        }
    }

    void picturesComeThroughThePixmapCache()
    {
        Backdrop first(m_redBlue);
        QPixmap cached;
        QVERIFY(QPixmapCache::find(m_redBlue, &cached));
        QVERIFY(!cached.isNull());
    }
};

QTEST_MAIN(TestGlass)
#include "tst_glass.moc"
