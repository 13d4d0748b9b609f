// The raven's 10-second loop: its envelopes, every channel at known moments, the blinks and the
// glow, and the slower, softer loop while playback is paused.
#include "raven/RavenChoreography.h"

#include <QtTest>

#include <cmath>

namespace {

// Slack for the half-way checks in envelopes(), where a computed midpoint can miss 0.5 by
// rounding. The other tests state their own bounds.
constexpr double kTolerance = 1e-6;

// The channels in the order of the expectation tables below.
QList<double> channels(const RavenRig &r)
{
    // This order is shared with kChannelNames and with each expected list in
    // channelsAtKnownMoments_data(), so a change here has to be made in all three. The phase is
    // left out because that test checks it separately.
    return { r.headTilt, r.headShiftX, r.headShiftY, r.beakOpen, r.wingLift, r.wingSpread,
        r.wingReach, r.tailAngle, r.bodySway, r.breath, r.blink, r.eyeGlow };
}

// Looked up by the same index as channels(), only to name the channel in a failure message.
const char *const kChannelNames[]
    = { "head tilt", "head shift x", "head shift y", "beak open", "wing lift", "wing spread",
          "wing reach", "tail angle", "body sway", "breath", "blink", "eye glow" };

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data. The tests build
// on one another: first single envelopes, then whole rigs at a given loop time through
// rigAtLoopTime(), then rigs at clock times through rigAt(), where the playing flag sets the
// loop's speed and amplitude.
class TestChoreography : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void envelopes_data()
    {
        // Each row is an envelope's index and its four corners in loop seconds, a < b < c < d: up
        // from a to b, held until c, down to d. E1 is therefore 0.5 at 0.355 and again at 1.905.
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("d");
        QTest::newRow("E1") << 1 << 0.08 << 0.63 << 1.58 << 2.23;
        QTest::newRow("E2") << 2 << 0.42 << 0.58 << 0.86 << 1.04;
        QTest::newRow("E3") << 3 << 1.02 << 1.17 << 1.43 << 1.63;
        QTest::newRow("E4") << 4 << 2.15 << 2.73 << 3.68 << 4.33;
        QTest::newRow("E5") << 5 << 4.35 << 4.65 << 5.07 << 5.39;
        QTest::newRow("E6") << 6 << 5.25 << 5.53 << 6.08 << 6.5;
        QTest::newRow("E7") << 7 << 4.3 << 4.68 << 6.33 << 6.83;
        QTest::newRow("E8") << 8 << 5.15 << 5.33 << 5.68 << 5.9;
        QTest::newRow("E9") << 9 << 6.7 << 7.18 << 8.0 << 8.52;
        QTest::newRow("E10") << 10 << 7.2 << 7.36 << 7.66 << 7.86;
        QTest::newRow("E11") << 11 << 8.4 << 8.68 << 9.4 << 9.85;
    }
    void envelopes()
    {
        QFETCH(int, n);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        QFETCH(double, d);
        using RavenChoreography::envelope;
        // 0 outside (a, d), over the whole loop.
        for (double h = 0.0; h < 10.0; h += 0.005)
            if (h <= a || h >= d)
                QVERIFY2(envelope(n, h) == 0.0, qPrintable(QString::number(h)));
        // The scan above adds up steps of 0.005 and may never land exactly on a or d, so both
        // corners are tested by themselves. QCOMPARE on doubles is relative, so against 0.0
        // nothing but zero passes.
        QCOMPARE(envelope(n, a), 0.0);
        QCOMPARE(envelope(n, d), 0.0);
        // 1 on [b, c].
        for (double h = b; h <= c; h += (c - b) / 16)
            QCOMPARE(envelope(n, h), 1.0);
        // Rounding in the summed steps can carry h just past c and end the loop before its last
        // point, so c gets its own check.
        QCOMPARE(envelope(n, c), 1.0);
        // Eased in and out: half-way at the middle of each ramp, rising then falling.
        QVERIFY(std::abs(envelope(n, (a + b) / 2) - 0.5) < kTolerance);
        QVERIFY(std::abs(envelope(n, (c + d) / 2) - 0.5) < kTolerance);
        double previous = 0.0;
        for (double h = a; h <= b; h += (b - a) / 32) {
            QVERIFY(envelope(n, h) >= previous);
            previous = envelope(n, h);
        }
        // The falling ramp starts from the held value, so the comparison restarts at 1 instead of
        // using the last rising sample.
        previous = 1.0;
        for (double h = c; h <= d; h += (d - c) / 32) {
            QVERIFY(envelope(n, h) <= previous);
            previous = envelope(n, h);
        }
    }

    void unknownEnvelopeIsZero()
    {
        // Indices 0 and 12 lie just outside 1 to 11. The moments are chosen so that a neighbour
        // would show: E1 is fully on at 1.0 and E11 at 9.0, so an index clamped into range would
        // give 1 here.
        QCOMPARE(RavenChoreography::envelope(0, 1.0), 0.0);
        QCOMPARE(RavenChoreography::envelope(12, 9.0), 0.0);
    }

    // Every channel at moments of the loop, worked out by hand from the channel formulas.
    void channelsAtKnownMoments_data()
    {
        // g is loop time and may run past 10. Each expected list has twelve values in the order of
        // channels(), rounded to six decimals.
        QTest::addColumn<double>("g");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("loop start: only the idle waves")
            << 0.0
            << QList<double> { 0.05, 0.0, 0.0, 0.0, 0.042741, 0.18, 0.1, 0.057388, 0.0, 0.55, 0.0,
                   0.35 };
        QTest::newRow("head forward, first call")
            << 1.0
            << QList<double> { 0.448315, -10.5, -8.658023, 0.1262, 0.199275, 0.08723, 0.6555,
                   0.18419, -0.005437, 0.786491, 0.0, 0.43203 };
        QTest::newRow("head back")
            << 3.0
            << QList<double> { -0.442946, 9.5, -8.542035, 0.0, 0.304588, 0.043264, 0.131154,
                   -0.18279, 0.038853, 0.98645, 0.0, 0.35 };
        QTest::newRow("wing open and a call, reach at its limit")
            << 5.5
            << QList<double> { 0.261738, -7.0, -5.874493, 0.8, 1.034866, 1.004234, 1.05, -0.317425,
                   0.029645, 1.17043, 0.0, 1.0 };
        QTest::newRow("stretch and a call")
            << 7.4
            << QList<double> { -0.187126, 5.0, -13.917937, 0.95, 0.620231, 0.613433, 0.595865,
                   0.259995, 0.060858, 1.289571, 0.0, 0.9675 };
        QTest::newRow("flutter") << 9.0
                                 << QList<double> { 0.217307, -4.0, -4.126057, 0.0, 0.288451,
                                        0.471135, 0.396038, -0.11412, 0.001009, 0.2171, 0.0, 0.35 };
        // Loop time 13 has phase 3, as in the "head back" row. Head shift x is 9.5 in both, while
        // head tilt goes from -0.442946 to -0.302075, because the waves follow g and not the
        // phase.
        QTest::newRow("second lap: same envelopes, waves of the later time")
            << 13.0
            << QList<double> { -0.302075, 9.5, -10.56832, 0.0, 0.22956, 0.114152, 0.068006,
                   -0.171275, 0.046855, 0.317682, 0.0, 0.35 };
    }
    void channelsAtKnownMoments()
    {
        QFETCH(double, g);
        QFETCH(QList<double>, expected);
        const RavenRig rig = RavenChoreography::rigAtLoopTime(g, 1.0);
        QVERIFY(std::abs(rig.phase - std::fmod(g, 10.0)) < 1e-12);
        const QList<double> actual = channels(rig);
        // The bound of 2e-6 leaves room for the table's rounding, which is at most 5e-7.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(std::abs(actual.at(i) - expected.at(i)) < 2e-6,
                qPrintable(QStringLiteral("%1: %2, expected %3")
                               .arg(QLatin1String(kChannelNames[i]))
                               .arg(actual.at(i), 0, 'f', 6)
                               .arg(expected.at(i), 0, 'f', 6)));
    }

    void blinks_data()
    {
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("blink");
        QTest::newRow("first blink: shut") << 1.85 << 1.0;
        QTest::newRow("first blink half shut") << 1.85 - 0.055 << 0.5;
        QTest::newRow("just before the first blink") << 1.85 - 0.11 << 0.0;
        QTest::newRow("second blink") << 3.95 << 1.0;
        QTest::newRow("double blink, first") << 6.35 << 1.0;
        // 6.485 is 0.135 from both neighbouring blinks, more than the 0.11 a blink takes to open,
        // so the eye opens fully in between.
        QTest::newRow("double blink, between") << 6.485 << 0.0;
        QTest::newRow("double blink, second") << 6.62 << 1.0;
        QTest::newRow("last blink") << 9.25 << 1.0;
        QTest::newRow("open between blinks") << 5.0 << 0.0;
        QTest::newRow("open at the loop's end") << 9.99 << 0.0;
    }
    void blinks()
    {
        QFETCH(double, h);
        QFETCH(double, blink);
        // Playing and paused, one and three laps in.
        const double playing[] = { h / 1.15, (h + 30.0) / 1.15 };
        // Dividing by the loop's speed turns a phase into clock time: phase 1.85 comes at about
        // 1.61 s playing and 2.06 s paused. Adding 30 moves on three whole laps, which must not
        // change the blink.
        const double paused[] = { h / 0.9, (h + 30.0) / 0.9 };
        for (double t : playing) {
            const RavenRig rig = RavenChoreography::rigAt(t, true);
            QVERIFY2(std::abs(rig.blink - blink) < 1e-6, qPrintable(QString::number(rig.blink)));
        }
        for (double t : paused) {
            const RavenRig rig = RavenChoreography::rigAt(t, false);
            QVERIFY2(std::abs(rig.blink - blink) < 1e-6, qPrintable(QString::number(rig.blink)));
        }
    }

    // At h = 1.85 the eye is shut and the red glow is off, although the glow channel never
    // drops below 0.35.
    void shutEyeDoesNotGlow()
    {
        const RavenRig rig = RavenChoreography::rigAt(1.85 / 1.15, true);
        QVERIFY(std::abs(rig.blink - 1.0) < 1e-9);
        // The glow channel is still lit here, so the zero strength below can only come from the
        // shut eye.
        QVERIFY(rig.eyeGlow >= 0.35);
        QVERIFY(rig.glowStrength() < 1e-9);
        const RavenRig open = RavenChoreography::rigAt(5.5 / 1.15, true);
        QCOMPARE(open.glowStrength(), 1.0);
    }

    // Paused, the loop runs at 0.9 × the clock instead of 1.15 ×, with 85 % of the amplitude:
    // each channel equals the playing rig at g = 0.9 t scaled by 0.85. The clamped channels
    // agree where the playing value is inside its limits; blink follows the phase alone; the
    // breath carries the (scaled) beak.
    void pausedIsSlowerAndSofter_data()
    {
        // The last three times fall in later laps: 12.4 s paused is loop time 11.16, phase 1.16.
        QTest::addColumn<double>("t");
        for (double t : { 0.3, 1.1, 2.0, 3.3, 4.4, 5.9, 6.1, 7.3, 8.8, 9.7, 12.4, 41.0, 3600.5 })
            QTest::newRow(qPrintable(QStringLiteral("t = %1 s").arg(t))) << t;
    }
    void pausedIsSlowerAndSofter()
    {
        QFETCH(double, t);
        const RavenRig paused = RavenChoreography::rigAt(t, false);
        // This clock time brings the playing loop to the same loop time, 0.9 t, so envelopes and
        // waves match and only the amplitude differs. For t = 2 both rigs are at 1.8.
        const RavenRig playing = RavenChoreography::rigAt(0.9 * t / 1.15, true);
        const auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
        QVERIFY(near(paused.phase, playing.phase));
        QVERIFY(near(paused.blink, playing.blink));
        for (auto channel : { &RavenRig::headTilt, &RavenRig::headShiftX, &RavenRig::headShiftY,
                 &RavenRig::tailAngle, &RavenRig::bodySway })
            QVERIFY(near(paused.*channel, 0.85 * (playing.*channel)));
        // At its limit the playing value no longer tells what it was before clamping, so there is
        // nothing to scale and the channel is skipped. An unclamped 1.2 would give 1.02 paused,
        // not 0.85 × 1.05.
        const std::pair<double RavenRig::*, double> clamped[]
            = { { &RavenRig::beakOpen, 1.0 }, { &RavenRig::wingLift, 1.05 },
                  { &RavenRig::wingSpread, 1.05 }, { &RavenRig::wingReach, 1.05 } };
        for (const auto &[channel, limit] : clamped)
            if (playing.*channel < limit)
                QVERIFY(near(paused.*channel, 0.85 * (playing.*channel)));
        // Breath includes 0.35 of the beak, so the playing beak's share is swapped for the paused
        // one before scaling. The beak's part is thus softened twice: a playing beak of 0.8 adds
        // 0.28, the paused 0.68 adds 0.85 × 0.238, about 0.202.
        QVERIFY(near(paused.breath,
            0.85 * (playing.breath - 0.35 * playing.beakOpen + 0.35 * paused.beakOpen)));
        // A pause keeps the bird moving: the idle waves alone are never all still.
        QVERIFY(paused.headTilt != 0.0 || paused.wingSpread != 0.0);
    }
};

QTEST_MAIN(TestChoreography)
#include "tst_choreography.moc"
