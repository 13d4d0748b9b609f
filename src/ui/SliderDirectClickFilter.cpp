/*
 * Takes over left-button mouse handling for sliders. eventFilter treats press, move and release as
 * one drag: each converts the pointer position with valueAt and applies it through moveTo, while
 * the slider's own down flag records that a drag is running. Handled events are consumed, so
 * QSlider does not also page-step on a groove click; other events pass through.
 */
#include "ui/SliderDirectClickFilter.h"

#include <QMouseEvent>
#include <QSlider>
#include <QStyle>

#include <cmath>

namespace {

// The style sheet's handles are 12 px wide (horizontal) and 10 px tall (vertical); taking
// half of each off both ends puts the handle's centre under the pointer.
constexpr int kHorizontalHandle = 12;
constexpr int kVerticalHandle = 10;

// With tracking off, setSliderPosition moves just the handle; setValue then commits the value, so
// both modes end alike.
void moveTo(QSlider *slider, int value)
{
    slider->setSliderPosition(value);
    slider->setValue(value);
}

} // namespace

SliderDirectClickFilter::SliderDirectClickFilter(QObject *parent)
    : QObject(parent)
{ }

// A horizontal slider 112 px wide has a span of 100, so x = 56 gives p = 50, the middle of the
// range. Points beyond either end are clamped to it.
int SliderDirectClickFilter::valueAt(const QSlider *slider, const QPointF &pos)
{
    int span = 0;
    int p = 0;
    bool upsideDown = false;
    if (slider->orientation() == Qt::Horizontal) {
        span = qMax(1, slider->width() - kHorizontalHandle);
        p = int(std::lround(pos.x())) - kHorizontalHandle / 2;
        upsideDown = slider->invertedAppearance();
    } else {
        span = qMax(1, slider->height() - kVerticalHandle);
        p = int(std::lround(pos.y())) - kVerticalHandle / 2;
        // Vertical sliders have their minimum at the bottom unless inverted.
        upsideDown = !slider->invertedAppearance();
    }
    p = qBound(0, p, span);
    return QStyle::sliderValueFromPosition(
        slider->minimum(), slider->maximum(), p, span, upsideDown);
}

bool SliderDirectClickFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    auto *slider = qobject_cast<QSlider *>(watched);
    if (!slider || !slider->isEnabled())
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);

    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        // Moving first means that handlers of sliderPressed already read the new value; the
        // release below keeps the same order for sliderReleased.
        moveTo(slider, valueAt(slider, mouse->position()));
        slider->setSliderDown(true);
        return true;
    }
    if (type == QEvent::MouseMove && slider->isSliderDown()
        && (mouse->buttons() & Qt::LeftButton)) {
        moveTo(slider, valueAt(slider, mouse->position()));
        return true;
    }
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton
        && slider->isSliderDown()) {
        moveTo(slider, valueAt(slider, mouse->position()));
        slider->setSliderDown(false);
        return true;
    }
    return false;
}
