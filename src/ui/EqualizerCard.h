#pragma once

#include <QList>
#include <QWidget>

class QJsonObject;
class QRadioButton;
class QSlider;
class SmoothButton;
class StyledComboBox;

// Content of the "equalizer" card: a header row (section label, preset drop-down
// "equalizerPreset", "Reset" button "resetEqualizer", enable button "equalizerEnabled") over
// ten vertical band sliders of -12..+12 dB with a scale column. The sliders and the enable
// button are the equalizer's state; the card says what to apply through equalizerChanged and
// the owner hands that to IMediaBackend::setEqualizer.
//
// The owner puts this widget into its glass card (margins are the card's, this widget has
// none), calls restoreSession() once with the loaded session, writeSession() at every save,
// and apply() after opening each media. setEqualizerEnabled() is for the settings dialog.
class EqualizerCard : public QWidget
{
    Q_OBJECT

public:
    explicit EqualizerCard(QWidget *parent = nullptr);

    // Session keys "eq" (array of ten integers, a missing element is 0) and "eqEnabled"
    // (bool, default false). Restoring sets the sliders without reporting each one, picks
    // the matching preset (or "Custom") and sets the enable button, which reports a change
    // of the enabled state like a click would.
    void restoreSession(const QJsonObject &session);
    void writeSession(QJsonObject &session) const;

    bool equalizerEnabled() const;
    void setEqualizerEnabled(bool enabled);
    // The sliders' values in band order, as dB.
    QList<float> gains() const;
    QList<int> bandValues() const;
    // Emits equalizerChanged with the current state.
    void apply();

    StyledComboBox *presetBox() const { return m_preset; }
    SmoothButton *resetButton() const { return m_reset; }
    QRadioButton *enableButton() const { return m_enable; }
    QSlider *bandSlider(int band) const { return m_sliders.value(band); }

Q_SIGNALS:
    void equalizerChanged(bool enabled, const QList<float> &gains);

private:
    void setBandValues(const QList<int> &values);
    void onPresetActivated(int index);
    void onReset();
    void onEnableToggled(bool checked);

    StyledComboBox *m_preset = nullptr;
    SmoothButton *m_reset = nullptr;
    QRadioButton *m_enable = nullptr;
    QList<QSlider *> m_sliders;
};
