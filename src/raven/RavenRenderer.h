#pragma once

#include "raven/RavenLayers.h"
#include "raven/RavenRig.h"

#include <QImage>
#include <QRect>

#include <array>
#include <vector>

// Draws the raven of the progress bar: the static picture, and animation frames composed from
// the picture's layers for a moment of the choreography. No widget and no clock: the perch that
// shows the bird passes the time, the playing state and its device pixel ratio, and draws the
// image it gets back at RavenGeometry::renderBounds.
//
//   RavenRenderer raven(QImage(QString::fromLatin1(RavenRenderer::kSpritePath)));
//   on each tick:   frame = raven.frame(clock seconds, playing, devicePixelRatioF());
//   when static:    raven.prepare(ratio); picture = raven.staticImage();
//
// Both images are the bird's display size in device pixels (RavenGeometry::displayPixels) with
// their device pixel ratio set, so they draw at 52 × 72.8 logical pixels. A picture that did
// not load leaves every image null.
//
// The layers are cut once, on the first frame (about 10 ms); they are scaled to twice the
// display size once per device pixel ratio; a frame then reads them with four samples per
// pixel. Not thread-safe: use one renderer from one thread.
class RavenRenderer
{
public:
    static constexpr const char *kSpritePath = ":/art/raven-sprite.png";

    explicit RavenRenderer(const QImage &picture);

    bool isNull() const { return m_canvas.isNull(); }
    const QImage &canvas() const { return m_canvas; }

    // Cuts the layers if that has not happened yet.
    void buildLayers();
    bool layersReady() const { return m_layersReady; }
    const RavenLayers &layers() const { return m_layers; }

    // Scales the static picture (and the layers once they exist) for a device pixel ratio;
    // nothing happens when they were made for this ratio already. True when it scaled.
    bool prepare(double ratio);
    double preparedRatio() const { return m_preparedRatio; }
    // How many times prepare() has scaled so far.
    int scaleCount() const { return m_scaleCount; }

    // The picture at display size for the prepared ratio; null before prepare().
    QImage staticImage() const { return m_static; }

    // The frame `seconds` into the animation, playing or paused, at `ratio`: builds the layers
    // and prepares the ratio when needed, then composes.
    QImage frame(double seconds, bool playing, double ratio);

    // The frame of one pose at `ratio`. Output pixels take four samples (at 0.25 and 0.75 of the
    // pixel in x and y); each is moved backwards through the pose: the whole bird sways about its
    // feet (less towards the perch and the tail), the chest swells with the breath, the head
    // turns about the neck and shifts, the lower beak turns open about its hinge, the tail about
    // its root and the wing about the shoulder, stretched by its spread and reach. The body is
    // mixed with the shut-eye body by the blink, the eye glows red, and tail, wing and lower beak
    // are laid over the body. Samples on the feet and perch take the static picture unchanged.
    QImage compose(const RavenRig &rig, double ratio);

    // Where a point of the frame reads the body, tail, wing and lower beak (u and v of each, in
    // the scaled layers' pixels); compose() works these out on a coarse grid.
    using WarpNode = std::array<float, 8>;

private:
    // One layer at twice the display size, with the rectangle outside which it is transparent.
    struct ScaledLayer
    {
        QImage image;
        QRect opaque; // in its own pixels; empty when the layer is transparent
    };
    enum Layer { Tail, Body, ClosedEye, LowerBeak, Wing, LayerCount };

    QImage m_canvas;
    RavenLayers m_layers;
    bool m_layersReady = false;
    double m_preparedRatio = 0.0;
    int m_scaleCount = 0;
    QImage m_static;
    std::array<ScaledLayer, LayerCount> m_scaled;
    // Where the shut-eye body differs from the body, in scaled pixels.
    QRect m_eyeChange;
    // Scratch space of compose(), kept between frames: the warp grid and two rows of samples.
    std::vector<WarpNode> m_nodes;
    std::vector<quint32> m_sampleRows;
};
