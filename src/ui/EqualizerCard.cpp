/*
 * Builds the equalizer controls and turns changes to them into equalizerChanged signals. Gains are
 * not stored apart from the sliders: presets, reset and session loading write to them, and
 * bandValues() and gains() read them back. A slider moved by the user selects "Custom" and reports
 * at once, while bulk changes go through setBandValues(), which silences the sliders so that the
 * caller can report once at the end. The sliders paint from a cached picture keyed by what affects
 * their look.
 */
#include "ui/EqualizerCard.h"

#include "playback/EqualizerPresets.h"
#include "ui/SmoothButton.h"
#include "ui/StyledComboBox.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionSlider>

#include <tuple>

namespace {

constexpr int kControlHeight = 34;
constexpr int kPresetMinWidth = 110;
constexpr int kResetWidth = 62;
constexpr int kEnableWidth = 24;
constexpr int kSliderMinHeight = 100;
// Space under the scale column, level with the band labels under the sliders.
constexpr int kScaleBottomSpace = 22;

const QString kEnableText = QStringLiteral("Enable equalizer");
const QString kOnToolTip = QStringLiteral("Equalizer on · Click to disable");
const QString kOffToolTip = QStringLiteral("Equalizer off · Click to enable");

QLabel *bandLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("band"));
    return label;
}

// A band slider that keeps its last painting. Drawn through the style sheet, ten vertical
// sliders were the dearest part of a full window repaint (about 0.2 ms each), yet between
// moves, hovers and style changes they look exactly the same; a repaint then copies the
// cached picture. The picture is the style's own drawing, made as QSlider paints itself.
class BandSlider : public QSlider
{
public:
    BandSlider()
        : QSlider(Qt::Vertical)
    { }

protected:
    // Collects the whole style option first, because the cache key is made from it. The style
    // draws again only when the key differs or the cache was dropped; otherwise the stored pixmap
    // is copied.
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        if (tickPosition() != QSlider::NoTicks)
            opt.subControls |= QStyle::SC_SliderTickmarks;
        // What QSlider itself reports as the active part: the pressed handle, else the part
        // under the mouse.
        if (isSliderDown()) {
            opt.activeSubControls = QStyle::SC_SliderHandle;
            opt.state |= QStyle::State_Sunken;
        } else if (underMouse()) {
            // Hovering counts only over the handle, so its rectangle is compared with the cursor's
            // present position. The result goes into the key, and moving from groove to handle
            // therefore gives a new picture.
            const QRect handle
                = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
            opt.activeSubControls = handle.contains(mapFromGlobal(QCursor::pos()))
                ? QStyle::SC_SliderHandle
                : QStyle::SC_None;
        }
        const qreal ratio = devicePixelRatioF();
        // Whatever changes the drawing between style events must be part of this key, or a stale
        // picture stays on screen.
        const Key key { opt.sliderPosition, int(opt.state), int(opt.activeSubControls),
            int(opt.subControls), size(), ratio };
        if (m_cache.isNull() || !(key == m_key)) {
            m_key = key;
            // The pixmap is measured in device pixels: a 20x100 slider at ratio 1.5 gets 30x150.
            // Setting the ratio afterwards lets the style draw in widget coordinates.
            m_cache = QPixmap((QSizeF(size()) * ratio).toSize());
            m_cache.setDevicePixelRatio(ratio);
            m_cache.fill(Qt::transparent);
            QPainter cachePainter(&m_cache);
            style()->drawComplexControl(QStyle::CC_Slider, &opt, &cachePainter, this);
        }
        QPainter p(this);
        p.drawPixmap(0, 0, m_cache);
    }

    bool event(QEvent *e) override
    {
        // Hover moves between groove and handle change the picture without a paint-relevant
        // state change of their own; a style, palette or font change redraws it.
        switch (e->type()) {
        // These changes leave the key as it was, so the picture is dropped to force a redraw at
        // the next paint.
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::Polish:
            m_cache = QPixmap();
            break;
        default:
            break;
        }
        return QSlider::event(e);
    }

private:
    struct Key
    {
        int position = 0;
        int state = 0;
        int active = 0;
        int parts = 0;
        QSize size;
        qreal ratio = 0;
        bool operator==(const Key &o) const
        {
            return std::tie(position, state, active, parts, size, ratio)
                == std::tie(o.position, o.state, o.active, o.parts, o.size, o.ratio);
        }
    };
    QPixmap m_cache;
    Key m_key;
};

} // namespace

EqualizerCard::EqualizerCard(QWidget *parent)
    : QWidget(parent)
{
    using namespace EqualizerPresets;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *section = new QLabel(QStringLiteral("EQUALIZER"));
    section->setObjectName(QStringLiteral("section"));
    header->addWidget(section, 0, Qt::AlignVCenter);

    m_preset = new StyledComboBox;
    m_preset->setObjectName(QStringLiteral("equalizerPreset"));
    m_preset->setFixedHeight(kControlHeight);
    m_preset->setMinimumWidth(kPresetMinWidth);
    m_preset->setAccessibleName(QStringLiteral("Equalizer preset"));
    m_preset->addItems(presetNames());
    header->addWidget(m_preset, 1, Qt::AlignVCenter);

    m_reset = makeSmoothButton(QStringLiteral("Reset"), nullptr);
    m_reset->setObjectName(QStringLiteral("resetEqualizer"));
    m_reset->setFixedSize(kResetWidth, kControlHeight);
    header->addWidget(m_reset, 0, Qt::AlignVCenter);

    // A radio button that toggles on and off by itself, not one of a group.
    m_enable = new QRadioButton;
    m_enable->setObjectName(QStringLiteral("equalizerEnabled"));
    m_enable->setAutoExclusive(false);
    m_enable->setFixedSize(kEnableWidth, kControlHeight);
    m_enable->setAccessibleName(kEnableText);
    m_enable->setToolTip(kEnableText);
    header->addWidget(m_enable, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto *sliders = new QHBoxLayout;
    auto *scale = new QVBoxLayout;
    scale->addWidget(bandLabel(QStringLiteral("+12")));
    scale->addStretch();
    scale->addWidget(bandLabel(QStringLiteral("0")));
    scale->addStretch();
    scale->addWidget(bandLabel(QStringLiteral("\u221212")));
    scale->addSpacing(kScaleBottomSpace);
    sliders->addLayout(scale);

    for (int band = 0; band < kBandCount; ++band) {
        auto *bandColumn = new QVBoxLayout;
        auto *slider = new BandSlider;
        slider->setRange(kMinGainDb, kMaxGainDb);
        slider->setMinimumHeight(kSliderMinHeight);
        slider->setToolTip(bandLabels()[band] + QStringLiteral(" Hz · ±12 dB"));
        bandColumn->addWidget(slider, 1, Qt::AlignHCenter);
        bandColumn->addWidget(bandLabel(bandLabels()[band]), 0, Qt::AlignHCenter);
        sliders->addLayout(bandColumn);
        m_sliders.append(slider);
        // Runs for each value change that is not blocked, such as a drag. Selecting an entry from
        // code does not emit activated, so onPresetActivated() is not called and the sliders keep
        // their values.
        connect(slider, &QSlider::valueChanged, this, [this] {
            m_preset->setCurrentIndex(kCustomIndex);
            apply();
        });
    }
    column->addLayout(sliders, 1);

    // activated is emitted for a choice by the user, not for setCurrentIndex(), which lets the
    // card update the box freely without applying a preset.
    connect(m_preset, &QComboBox::activated, this, &EqualizerCard::onPresetActivated);
    connect(m_reset, &QPushButton::clicked, this, &EqualizerCard::onReset);
    connect(m_enable, &QRadioButton::toggled, this, &EqualizerCard::onEnableToggled);

    m_preset->setCurrentIndex(presetIndexFor(bandValues()));
}

// A short or absent array is filled up with zeros: [3, -2] gives 3, -2 and then 0 for the
// remaining bands. An element that is not a whole number also reads as 0.
void EqualizerCard::restoreSession(const QJsonObject &session)
{
    using namespace EqualizerPresets;
    const QJsonArray eq = session.value(QStringLiteral("eq")).toArray();
    QList<int> values;
    for (int band = 0; band < kBandCount; ++band)
        values.append(band < eq.size() ? eq.at(band).toInt() : 0);
    setBandValues(values);
    // The values are read back from the sliders, which clamp to their range, so the preset is
    // matched against what is really set.
    m_preset->setCurrentIndex(presetIndexFor(bandValues()));
    // Comes last so that a report caused by the enable button carries the restored gains. If the
    // state does not change there is no report, and the owner has to call apply() itself.
    setEqualizerEnabled(session.value(QStringLiteral("eqEnabled")).toBool(false));
}

void EqualizerCard::writeSession(QJsonObject &session) const
{
    QJsonArray eq;
    for (int value : bandValues())
        eq.append(value);
    session.insert(QStringLiteral("eq"), eq);
    session.insert(QStringLiteral("eqEnabled"), equalizerEnabled());
}

bool EqualizerCard::equalizerEnabled() const
{
    return m_enable->isChecked();
}

// A real change goes through toggled to onEnableToggled(), which updates the tooltip and reports;
// setting the present state again does nothing.
void EqualizerCard::setEqualizerEnabled(bool enabled)
{
    m_enable->setChecked(enabled);
}

QList<float> EqualizerCard::gains() const
{
    QList<float> result;
    result.reserve(m_sliders.size());
    for (const QSlider *slider : m_sliders)
        result.append(static_cast<float>(slider->value()));
    return result;
}

QList<int> EqualizerCard::bandValues() const
{
    QList<int> result;
    result.reserve(m_sliders.size());
    for (const QSlider *slider : m_sliders)
        result.append(slider->value());
    return result;
}

void EqualizerCard::apply()
{
    Q_EMIT equalizerChanged(equalizerEnabled(), gains());
}

// Values missing from the list become 0, so an empty list flattens all bands. The caller must
// choose the preset entry and call apply(), as nothing is reported from here.
void EqualizerCard::setBandValues(const QList<int> &values)
{
    for (int band = 0; band < m_sliders.size(); ++band) {
        // Without the blocker each changed band would select "Custom" and emit equalizerChanged,
        // sending half-set gains to the owner. It is released at the end of each round.
        const QSignalBlocker blocker(m_sliders[band]);
        m_sliders[band]->setValue(values.value(band, 0));
    }
}

void EqualizerCard::onPresetActivated(int index)
{
    if (index < 0 || index >= EqualizerPresets::kPresetCount)
        return; // "Custom" keeps whatever the sliders show
    const auto &preset = EqualizerPresets::presetGains()[index];
    setBandValues(QList<int>(preset.begin(), preset.end()));
    apply();
}

// Resetting leaves the enabled state alone. Since neither the silenced sliders nor
// setCurrentIndex() leads to a report, the explicit apply() is the only one.
void EqualizerCard::onReset()
{
    setBandValues({});
    m_preset->setCurrentIndex(0);
    apply();
}

// The general tooltip from the constructor stays until the first toggle; from then on it names the
// current state.
void EqualizerCard::onEnableToggled(bool checked)
{
    m_enable->setToolTip(checked ? kOnToolTip : kOffToolTip);
    apply();
}
