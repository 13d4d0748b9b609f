#pragma once

#include <QObject>

class QSlider;

// Application-wide event filter: a left click anywhere on an enabled slider puts the handle's
// centre under the pointer at once, and dragging follows the pointer (the slider emits
// sliderPressed/sliderReleased as for a handle drag). Install it on the application:
//
//   app.installEventFilter(new SliderDirectClickFilter(&app));
class SliderDirectClickFilter : public QObject
{
    Q_OBJECT

public:
    explicit SliderDirectClickFilter(QObject *parent = nullptr);

    // The slider value under a point in the slider's coordinates.
    static int valueAt(const QSlider *slider, const QPointF &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
