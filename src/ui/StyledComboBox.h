#pragma once

#include <QComboBox>

// A combo box with a drawn chevron in place of the native arrow (the style sheet hides it).
// Used for every drop-down of the settings dialog.
class StyledComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit StyledComboBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
