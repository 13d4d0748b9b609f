// The raven picture and the layers cut from it: the drawing fits the cuts (eye, beak, wing and
// tail lines, feet and perch), each layer holds its part and nothing outside its mask, the shut
// eye changes only the eye, and the layers laid over one another give back the picture.
#include "raven/RavenLayers.h"
#include "raven/RavenRenderer.h"
#include "ui/Resources.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// The cut lines, written out again here from their definitions rather than taken from the code.
double wingLine(double y)
{
    return y < 250 ? 172 + (y - 195) * 2 / 11
        : y < 360  ? 182 + (y - 250) * 5 / 11
                   : 232 + (y - 360) * 0.64;
}

double tailLine(double y)
{
    return y < 385 ? 218 + (y - 345) * 0.4 : 235;
}

double eyeDistance(int x, int y)
{
    return std::hypot((x - 126) / 8.2, (y - 136.5) / 6.4);
}

// Pixels of `image` with alpha above `minAlpha` for which `where(x, y)` holds.
int countPixels(const QImage &image, int minAlpha, const std::function<bool(int, int)> &where)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > minAlpha && where(x, y))
                ++n;
    return n;
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

    QImage m_picture;
    QImage m_canvas;
    RavenLayers m_layers;

    const QImage &layer(const QString &name) const
    {
        if (name == QLatin1String("tail"))
            return m_layers.tail;
        if (name == QLatin1String("wing"))
            return m_layers.wing;
        if (name == QLatin1String("lower beak"))
            return m_layers.lowerBeak;
        if (name == QLatin1String("closed-eye body"))
            return m_layers.closedEyeBody;
        return m_layers.body;
    }

private Q_SLOTS:
    void initTestCase()
    {
        initNoctyrResources();
        m_picture = QImage(QString::fromLatin1(RavenRenderer::kSpritePath));
        QVERIFY(!m_picture.isNull());
        m_canvas = RavenLayers::canvasFrom(m_picture);
        m_layers = RavenLayers::build(m_canvas);
        QVERIFY(!m_layers.isNull());
    }

    void canvasHoldsThePictureAt16And4()
    {
        QVERIFY(m_picture.width() <= 362 && m_picture.height() <= 543);
        QCOMPARE(m_canvas.size(), QSize(400, 560));
        QCOMPARE(m_canvas.format(), QImage::Format_ARGB32_Premultiplied);
        const QImage picture = m_picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 560; ++y)
            for (int x = 0; x < 400; ++x) {
                const bool inside
                    = x >= 16 && y >= 4 && x - 16 < picture.width() && y - 4 < picture.height();
                const QRgb expected = inside ? picture.pixel(x - 16, y - 4) : 0;
                if (m_canvas.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("canvas pixel %1, %2").arg(x).arg(y)));
            }
    }

    void oversizedPictureIsCut()
    {
        QImage big(500, 700, QImage::Format_ARGB32);
        big.fill(Qt::white);
        const QImage canvas = RavenLayers::canvasFrom(big);
        QCOMPARE(canvas.size(), QSize(400, 560));
        QCOMPARE(qAlpha(canvas.pixel(16 + 361, 4 + 542)), 255);
        QCOMPARE(qAlpha(canvas.pixel(16 + 362, 100)), 0); // beyond the 362 columns used
        QCOMPARE(qAlpha(canvas.pixel(100, 4 + 543)), 0); // beyond the 543 rows used
        QVERIFY(RavenLayers::canvasFrom(QImage()).isNull());
        QVERIFY(RavenLayers::build(QImage()).isNull());
    }

    // The drawing faces left with its eye, beak, feet and perch where the cuts expect them.
    void pictureFitsTheCuts()
    {
        // The eye: opaque, with a dark pupil and a light glint inside the eye ellipse.
        QCOMPARE(qAlpha(m_canvas.pixel(126, 136)), 255);
        int glint = 0;
        int dark = 0;
        for (int y = 128; y <= 144; ++y)
            for (int x = 115; x <= 136; ++x)
                if (eyeDistance(x, y) < 0.8) {
                    const QColor c = m_canvas.pixelColor(x, y);
                    glint += c.lightness() > 180;
                    dark += c.lightness() < 20;
                }
        QVERIFY2(glint > 0 && dark > 10, qPrintable(QStringLiteral("%1 %2").arg(glint).arg(dark)));
        // Facing left: the leftmost part of the head is the beak's tip, inside the beak box.
        int leftmost = 400;
        int leftmostRow = 0;
        for (int y = 90; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if (qAlpha(m_canvas.pixel(x, y)) > 128) {
                    if (x < leftmost) {
                        leftmost = x;
                        leftmostRow = y;
                    }
                    break;
                }
        QVERIFY2(leftmost >= 51 && leftmost <= 58 && leftmostRow >= 142 && leftmostRow <= 152,
            qPrintable(QStringLiteral("%1, %2").arg(leftmost).arg(leftmostRow)));
        // Feet and perch stand in the block below row 367 and left of column 226; nothing else
        // reaches below row 367 left of the tail's line.
        QVERIFY(
            countPixels(m_canvas, 128, [](int x, int y) { return y >= 367 && x <= 226; }) > 3000);
        QCOMPARE(
            countPixels(m_canvas, 0, [](int x, int y) { return y >= 367 && x > 226 && x < 235; }),
            0);
        // Glossy black: dark on the whole, with a blue and a crimson sheen.
        qint64 lightness = 0;
        int opaque = 0, blue = 0, crimson = 0;
        for (int y = 90; y < 367; ++y)
            for (int x = 40; x < 380; ++x) {
                const QColor c = m_canvas.pixelColor(x, y);
                if (c.alpha() < 255)
                    continue;
                ++opaque;
                lightness += c.lightness();
                blue += c.blue() > c.red() + 12;
                crimson += c.red() > c.blue() + 12;
            }
        QVERIFY(opaque > 20000);
        QVERIFY2(lightness / opaque < 40, qPrintable(QString::number(lightness / opaque)));
        QVERIFY(blue > opaque / 10);
        QVERIFY(crimson > 200);
    }

    // Each layer has pixels where its part is, and none where its mask is zero.
    void layersHoldTheirParts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("home"); // where most of the part lies (canvas pixels)
        QTest::addColumn<int>("minimum"); // opaque pixels it must have there
        QTest::newRow("lower beak")
            << "lower beak" << QRect(QPoint(56, 146), QPoint(96, 158)) << 250;
        QTest::newRow("wing") << "wing" << QRect(QPoint(200, 220), QPoint(260, 400)) << 3500;
        QTest::newRow("tail") << "tail" << QRect(QPoint(250, 440), QPoint(320, 520)) << 2500;
        QTest::newRow("body") << "body" << QRect(QPoint(100, 100), QPoint(200, 340)) << 18000;
    }
    void layersHoldTheirParts()
    {
        QFETCH(QString, name);
        QFETCH(QRect, home);
        QFETCH(int, minimum);
        const QImage &image = layer(name);
        QCOMPARE(image.size(), QSize(400, 560));
        const int there
            = countPixels(image, 200, [&](int x, int y) { return home.contains(x, y); });
        QVERIFY2(there >= minimum, qPrintable(QString::number(there)));

        std::function<bool(int, int)> outsideMask;
        if (name == QLatin1String("lower beak"))
            outsideMask = [](int x, int y) {
                const double f = std::clamp((108.0 - x) / 56, 0.0, 1.0) - 0.35;
                return x < 51 || x > 109 || y < 142 || y > 166 || y <= 144 + 10 * f * f - 0.8;
            };
        else if (name == QLatin1String("wing"))
            outsideMask = [](int x, int y) { return y <= 186 || y >= 452 || x <= wingLine(y) - 5; };
        else if (name == QLatin1String("tail"))
            outsideMask = [](int x, int y) { return y <= 335 || x <= tailLine(y) - 2; };
        else
            outsideMask = [](int x, int y) { return x >= 252 && y >= 428; }; // the tail's end
        QCOMPARE(countPixels(image, 0, outsideMask), 0);
    }

    // Laid over one another at rest the layers give back the canvas where it is opaque (on
    // the soft rims a layer laid over its own copy in the body is a little more opaque); the
    // body alone is the canvas where no other layer reaches, and darker under the wing.
    void layersAtRestGiveBackTheCanvas()
    {
        const auto over = [](QRgb s, QRgb d) {
            const auto ch = [&](int cs, int cd) { return cs + cd * (255 - qAlpha(s)) / 255.0; };
            return std::array<double, 4> { ch(qRed(s), qRed(d)), ch(qGreen(s), qGreen(d)),
                ch(qBlue(s), qBlue(d)), ch(qAlpha(s), qAlpha(d)) };
        };
        int worst = 0;
        for (int y = 0; y < 560; ++y)
            for (int x = 0; x < 400; ++x) {
                const QRgb body = m_layers.body.pixel(x, y);
                QRgb stack = body;
                for (const QImage *top : { &m_layers.tail, &m_layers.wing, &m_layers.lowerBeak }) {
                    const auto c = over(top->pixel(x, y), stack);
                    stack = qRgba(int(std::lround(c[0])), int(std::lround(c[1])),
                        int(std::lround(c[2])), int(std::lround(c[3])));
                }
                const QRgb canvas = m_canvas.pixel(x, y);
                const int w0 = std::max({ std::abs(qAlpha(stack) - qAlpha(canvas)),
                    std::abs(qRed(stack) - qRed(canvas)), std::abs(qGreen(stack) - qGreen(canvas)),
                    std::abs(qBlue(stack) - qBlue(canvas)) });
                if (qAlpha(canvas) == 255)
                    worst = std::max(worst, w0);
                if (y < 186 && body != canvas)
                    QFAIL(qPrintable(QStringLiteral("body differs at %1, %2").arg(x).arg(y)));
            }
        // Where the wing's rows begin, its soft edge over the darkened body: a few levels.
        QVERIFY2(worst <= 24, qPrintable(QString::number(worst)));
        // Deep under the wing the body is half as bright.
        qint64 canvasSum = 0;
        qint64 bodySum = 0;
        for (int y = 230; y < 330; ++y)
            for (int x = int(wingLine(y)) + 26; x < int(wingLine(y)) + 34; ++x) {
                const QRgb c = m_canvas.pixel(x, y);
                const QRgb b = m_layers.body.pixel(x, y);
                QCOMPARE(qAlpha(b), qAlpha(c));
                canvasSum += qRed(c) + qGreen(c) + qBlue(c);
                bodySum += qRed(b) + qGreen(b) + qBlue(b);
            }
        QVERIFY(canvasSum > 10000);
        QVERIFY2(std::abs(bodySum - canvasSum / 2) < canvasSum / 50,
            qPrintable(QStringLiteral("%1 of %2").arg(bodySum).arg(canvasSum)));
    }

    // The shut eye changes the picture only inside the eye ellipse, and there it darkens it:
    // no glint is left.
    void closedEyeChangesOnlyTheEye_data()
    {
        QTest::addColumn<bool>("bodyLayers");
        QTest::newRow("closed-eye copy of the canvas") << false;
        QTest::newRow("closed-eye body against the body") << true;
    }
    void closedEyeChangesOnlyTheEye()
    {
        QFETCH(bool, bodyLayers);
        const QImage open = bodyLayers ? m_layers.body : m_canvas;
        const QImage shut = bodyLayers ? m_layers.closedEyeBody : RavenLayers::closeEye(m_canvas);
        int changed = 0;
        int brightestShut = 0;
        for (int y = 0; y < 560; ++y)
            for (int x = 0; x < 400; ++x) {
                const QRgb a = open.pixel(x, y);
                const QRgb b = shut.pixel(x, y);
                if (a != b) {
                    ++changed;
                    QVERIFY2(eyeDistance(x, y) < 1.0,
                        qPrintable(QStringLiteral("changed at %1, %2").arg(x).arg(y)));
                    QCOMPARE(qAlpha(a), qAlpha(b));
                    QVERIFY(
                        qRed(b) <= qAlpha(b) && qGreen(b) <= qAlpha(b) && qBlue(b) <= qAlpha(b));
                }
                if (eyeDistance(x, y) < 0.45)
                    brightestShut = std::max(brightestShut, QColor::fromRgba(b).lightness());
            }
        QVERIFY2(changed > 80, qPrintable(QString::number(changed)));
        QVERIFY2(brightestShut < 40, qPrintable(QString::number(brightestShut)));
    }
};

QTEST_MAIN(TestLayers)
#include "tst_layers.moc"
