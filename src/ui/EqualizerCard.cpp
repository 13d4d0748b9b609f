#include "ui/EqualizerCard.h"

#include "playback/EqualizerPresets.h"
#include "ui/SmoothButton.h"
#include "ui/StyledComboBox.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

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
        auto *slider = new QSlider(Qt::Vertical);
        slider->setRange(kMinGainDb, kMaxGainDb);
        slider->setMinimumHeight(kSliderMinHeight);
        slider->setToolTip(bandLabels()[band] + QStringLiteral(" Hz · ±12 dB"));
        bandColumn->addWidget(slider, 1, Qt::AlignHCenter);
        bandColumn->addWidget(bandLabel(bandLabels()[band]), 0, Qt::AlignHCenter);
        sliders->addLayout(bandColumn);
        m_sliders.append(slider);
        connect(slider, &QSlider::valueChanged, this, [this] {
            m_preset->setCurrentIndex(kCustomIndex);
            apply();
        });
    }
    column->addLayout(sliders, 1);

    connect(m_preset, &QComboBox::activated, this, &EqualizerCard::onPresetActivated);
    connect(m_reset, &QPushButton::clicked, this, &EqualizerCard::onReset);
    connect(m_enable, &QRadioButton::toggled, this, &EqualizerCard::onEnableToggled);

    m_preset->setCurrentIndex(presetIndexFor(bandValues()));
}

void EqualizerCard::restoreSession(const QJsonObject &session)
{
    using namespace EqualizerPresets;
    const QJsonArray eq = session.value(QStringLiteral("eq")).toArray();
    QList<int> values;
    for (int band = 0; band < kBandCount; ++band)
        values.append(band < eq.size() ? eq.at(band).toInt() : 0);
    setBandValues(values);
    m_preset->setCurrentIndex(presetIndexFor(bandValues()));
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

void EqualizerCard::setBandValues(const QList<int> &values)
{
    for (int band = 0; band < m_sliders.size(); ++band) {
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

void EqualizerCard::onReset()
{
    setBandValues({});
    m_preset->setCurrentIndex(0);
    apply();
}

void EqualizerCard::onEnableToggled(bool checked)
{
    m_enable->setToolTip(checked ? kOnToolTip : kOffToolTip);
    apply();
}
