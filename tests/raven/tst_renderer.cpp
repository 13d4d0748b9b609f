// Frames of the raven: the perch never moves, a blink changes only the eye and the eye goes
// with the head, the bird at rest is the picture, a new device pixel ratio re-scales once, the
// bird stands where the placement formula puts it, and a strip of the loop for the eye.
#include "ImageChecks.h"

#include "raven/RavenChoreography.h"
#include "raven/RavenGeometry.h"
#include "raven/RavenRenderer.h"
#include "ui/Resources.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

// The moments of the loop every frame check and the strip look at.
const double kPhases[] = { 0.0, 1.85, 4.5, 5.5, 7.4, 9.0 };

QImage sprite()
{
    return QImage(QString::fromLatin1(RavenRenderer::kSpritePath));
}

// The canvas point a frame pixel's sample falls on.
QPointF canvasPoint(double x, double y, const QSize &frame)
{
    return { x * 400.0 / frame.width(), y * 560.0 / frame.height() };
}

// Where the eye's centre goes in a pose: turned with the head about the neck and shifted,
// then swayed with the body about the feet.
QPointF eyeInPose(const RavenRig &rig)
{
    const auto turn = [](QPointF p, QPointF pivot, double a) {
        const QPointF d = p - pivot;
        return pivot
            + QPointF(d.x() * std::cos(a) - d.y() * std::sin(a),
                d.x() * std::sin(a) + d.y() * std::cos(a));
    };
    const QPointF head = turn(QPointF(126, 136.5), QPointF(152, 198), rig.headTilt)
        + QPointF(rig.headShiftX, rig.headShiftY);
    return turn(head, QPointF(165, 348), rig.bodySway);
}

} // namespace

class TestRenderer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initNoctyrResources(); }

    // Every output pixel whose four samples all fall on the feet and perch is the static
    // picture's pixel, whatever the pose.
    void perchNeverMoves_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("playing");
        for (double ratio : { 1.0, 1.5, 2.0 }) {
            for (double h : kPhases)
                QTest::newRow(qPrintable(QStringLiteral("ratio %1, h = %2").arg(ratio).arg(h)))
                    << ratio << h / 1.15 << true;
            QTest::newRow(qPrintable(QStringLiteral("ratio %1, paused at 6.2 s").arg(ratio)))
                << ratio << 6.2 << false;
        }
    }
    void perchNeverMoves()
    {
        QFETCH(double, ratio);
        QFETCH(double, seconds);
        QFETCH(bool, playing);
        RavenRenderer raven(sprite());
        const QImage frame = raven.frame(seconds, playing, ratio);
        const QImage still = raven.staticImage();
        QCOMPARE(frame.size(), RavenGeometry::displayPixels(ratio));
        QCOMPARE(still.size(), frame.size());
        QCOMPARE(frame.devicePixelRatio(), ratio);
        QCOMPARE(still.devicePixelRatio(), ratio);
        int compared = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QPointF first = canvasPoint(x + 0.25, y + 0.25, frame.size());
                const QPointF last = canvasPoint(x + 0.75, y + 0.75, frame.size());
                if (!RavenGeometry::inPerchBlock(last.x(), first.y()))
                    continue;
                ++compared;
                if (frame.pixel(x, y) != still.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2 moved").arg(x).arg(y)));
            }
        QVERIFY(compared > 200 * ratio * ratio);
    }

    // A blink changes the frame only around the eye, and the eye is where the head took it.
    void blinkChangesOnlyTheEye_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("h");
        for (double ratio : { 1.0, 2.0 })
            for (double h : { 1.85, 3.0, 7.4 })
                QTest::newRow(
                    qPrintable(QStringLiteral("ratio %1, pose at h = %2").arg(ratio).arg(h)))
                    << ratio << h;
    }
    void blinkChangesOnlyTheEye()
    {
        QFETCH(double, ratio);
        QFETCH(double, h);
        RavenRenderer raven(sprite());
        RavenRig open = RavenChoreography::rigAt(h / 1.15, true);
        open.blink = 0.0;
        RavenRig shut = open;
        shut.blink = 1.0;
        const QImage a = raven.compose(open, ratio);
        const QImage b = raven.compose(shut, ratio);
        QRect changed;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        QVERIFY(!changed.isEmpty());
        // The eye's ellipse (8.2 × 6.4 canvas pixels either way) and a pixel of filtering.
        const double perCanvasX = a.width() / 400.0;
        const double perCanvasY = a.height() / 560.0;
        QVERIFY2(changed.width() <= std::ceil(2 * 8.2 * perCanvasX) + 3
                && changed.height() <= std::ceil(2 * 6.4 * perCanvasY) + 3,
            qPrintable(QStringLiteral("%1 x %2").arg(changed.width()).arg(changed.height())));
        const QPointF eye = eyeInPose(open);
        const QPointF centre((changed.left() + changed.right() + 1) / 2.0,
            (changed.top() + changed.bottom() + 1) / 2.0);
        QVERIFY2(std::abs(centre.x() - eye.x() * perCanvasX) < 1.6
                && std::abs(centre.y() - eye.y() * perCanvasY) < 1.6,
            qPrintable(QStringLiteral("changes centred at %1, %2; the eye is at %3, %4")
                           .arg(centre.x())
                           .arg(centre.y())
                           .arg(eye.x() * perCanvasX)
                           .arg(eye.y() * perCanvasY)));
    }

    // All channels zero is the bird as drawn: the frame is the static picture but for the
    // filtering of the twice-size layers, and the animation does move it.
    void restIsThePicture_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        QTest::newRow("ratio 1.5") << 1.5;
        QTest::newRow("ratio 2") << 2.0;
    }
    void restIsThePicture()
    {
        QFETCH(double, ratio);
        RavenRenderer raven(sprite());
        const QImage rest = raven.compose(RavenRig {}, ratio);
        const QImage still = raven.staticImage();
        const auto difference = [&](const QImage &a) {
            qint64 sum = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y);
                    const QRgb q = still.pixel(x, y);
                    sum += std::abs(qAlpha(p) - qAlpha(q)) + std::abs(qRed(p) - qRed(q))
                        + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
                }
            return double(sum) / (4.0 * a.width() * a.height());
        };
        const double atRest = difference(rest);
        QVERIFY2(atRest < 1.0, qPrintable(QString::number(atRest)));
        const double moving = difference(raven.frame(5.5 / 1.15, true, ratio));
        QVERIFY2(moving > 4 * atRest + 1.0, qPrintable(QString::number(moving)));
    }

    // The layers are scaled once per device pixel ratio, and again only when it changes.
    void newRatioRescalesOnce()
    {
        RavenRenderer raven(sprite());
        QVERIFY(!raven.layersReady());
        QCOMPARE(raven.scaleCount(), 0);
        QVERIFY(raven.staticImage().isNull());
        QVERIFY(raven.prepare(1.0)); // the static picture alone, before the first tick
        QVERIFY(!raven.prepare(1.0));
        QCOMPARE(raven.scaleCount(), 1);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(raven.frame(i * 0.016, true, 1.0).size(), QSize(52, 73));
        QVERIFY(raven.layersReady());
        QCOMPARE(raven.scaleCount(), 2); // the layers, once they exist
        for (int i = 0; i < 5; ++i)
            QCOMPARE(raven.frame(i * 0.016, false, 2.0).size(), QSize(104, 146));
        QCOMPARE(raven.scaleCount(), 3);
        QCOMPARE(raven.preparedRatio(), 2.0);
        QCOMPARE(raven.staticImage().size(), QSize(104, 146));
        QVERIFY(!raven.prepare(2.0 * (1 + 1e-14)));
        raven.frame(1.0, true, 1.25);
        QCOMPARE(raven.staticImage().size(), QSize(65, 91));
        QCOMPARE(raven.scaleCount(), 4);
    }

    void missingPictureDrawsNothing()
    {
        RavenRenderer raven { QImage() };
        QVERIFY(raven.isNull());
        QVERIFY(!raven.prepare(1.0));
        QVERIFY(raven.frame(1.0, true, 1.0).isNull());
        QVERIFY(raven.staticImage().isNull());
    }

    // The bird stands 52.5 px left of the groove's right end and 57.85 px above its centre
    // line, rounded to whole device pixels; 52 × 72.8 logical pixels at every ratio.
    void renderBounds_data()
    {
        QTest::addColumn<QRect>("slider");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRectF>("expected");
        // Groove right end 6 + 288 - 1 = 293 in the slider, centre line 9 (rows 0 to 19).
        QTest::newRow("ratio 1") << QRect(0, 0, 300, 20) << QPointF(100, 40) << 1.0
                                 << QRectF(341, -9, 52, 72.8);
        // 340.5 × 1.5 = 510.75 → 511 device pixels; −8.85 × 1.5 = −13.275 → −13.
        QTest::newRow("ratio 1.5") << QRect(0, 0, 300, 20) << QPointF(100, 40) << 1.5
                                   << QRectF(511 / 1.5, -13 / 1.5, 52, 72.8);
        // A slider laid out at 12, 230 in a 900-wide row: right end 12 + 893 − 52.5 = 852.5;
        // centre line 230 + 10 (rows 0 to 21; QRect's centre rounds down) − 57.85 = 182.15.
        QTest::newRow("wide slider, ratio 1")
            << QRect(0, 0, 900, 22) << QPointF(12, 230) << 1.0 << QRectF(853, 182, 52, 72.8);
        QTest::newRow("wide slider, ratio 1.5") << QRect(0, 0, 900, 22) << QPointF(12, 230) << 1.5
                                                << QRectF(1279 / 1.5, 273 / 1.5, 52, 72.8);
    }
    void renderBounds()
    {
        QFETCH(QRect, slider);
        QFETCH(QPointF, origin);
        QFETCH(double, ratio);
        QFETCH(QRectF, expected);
        const QRectF bounds = RavenGeometry::renderBounds(slider, origin, ratio);
        QVERIFY2(std::abs(bounds.x() - expected.x()) < 1e-9
                && std::abs(bounds.y() - expected.y()) < 1e-9
                && std::abs(bounds.width() - expected.width()) < 1e-9
                && std::abs(bounds.height() - expected.height()) < 1e-9,
            qPrintable(QStringLiteral("%1, %2, %3 x %4")
                           .arg(bounds.x())
                           .arg(bounds.y())
                           .arg(bounds.width())
                           .arg(bounds.height())));
        // The logical place hardly moves with the ratio: less than a device pixel.
        const QRectF atOne = RavenGeometry::renderBounds(slider, origin, 1.0);
        QVERIFY(std::abs(bounds.x() - atOne.x()) <= 0.5 && std::abs(bounds.y() - atOne.y()) <= 0.5);
    }

    void displayPixels()
    {
        QCOMPARE(RavenGeometry::displayPixels(1.0), QSize(52, 73));
        QCOMPARE(RavenGeometry::displayPixels(1.5), QSize(78, 109));
        QCOMPARE(RavenGeometry::displayPixels(2.0), QSize(104, 146));
        QCOMPARE(RavenGeometry::displayPixels(0.001), QSize(1, 1));
    }

    // The loop at ratios 1 and 2, side by side on a status row, for the eye to judge: no tears
    // at the wing, tail or beak cuts, and a raven. build/screenshots/raven-loop.png
    void loopStrip()
    {
        constexpr int kCell = 84;
        constexpr int kRowHeight = 96;
        const double ratios[] = { 1.0, 2.0 };
        QImage strip(int(std::size(kPhases)) * kCell * 2, kRowHeight * 2 * 2,
            QImage::Format_ARGB32_Premultiplied);
        strip.fill(QColor(0x0b, 0x08, 0x0d));
        QPainter p(&strip);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (int row = 0; row < 2; ++row) {
            const double ratio = ratios[row];
            RavenRenderer raven(sprite());
            for (int i = 0; i < int(std::size(kPhases)); ++i) {
                const QImage frame = raven.frame(kPhases[i] / 1.15, true, ratio);
                QVERIFY(!frame.isNull());
                // Drawn at twice the logical size so both rows are the same size on screen,
                // ratio 1 blown up, ratio 2 pixel for pixel.
                const QRect cell(i * kCell * 2, row * kRowHeight * 2, kCell * 2, kRowHeight * 2);
                p.fillRect(cell.adjusted(4, 4, -4, -4), QColor(0x17, 0x11, 0x19));
                const QRect slider(0, 0, 70, 20);
                const QPointF origin(cell.x() / 2.0 + 4, cell.y() / 2.0 + 62);
                const QRectF bounds = RavenGeometry::renderBounds(slider, origin, ratio);
                p.fillRect(
                    QRectF(origin.x() * 2 + 12, (origin.y() + 9) * 2, 2 * (slider.width() - 12), 4),
                    QColor(0xef, 0x30, 0x48, 150));
                QImage unscaled = frame;
                unscaled.setDevicePixelRatio(1.0);
                p.drawImage(QRectF(bounds.x() * 2, bounds.y() * 2, frame.width() * 2 / ratio,
                                frame.height() * 2 / ratio),
                    unscaled);
            }
        }
        p.end();
        QVERIFY(!saveScreenshot(strip, QStringLiteral("raven-loop.png")).isEmpty());
    }
};

QTEST_MAIN(TestRenderer)
#include "tst_renderer.moc"
