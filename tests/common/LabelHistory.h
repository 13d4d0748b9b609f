#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class QLabel;

// Remembers every text a label shows, in order; the playback status rewrites the status label
// thirty times a second, so a message can be gone by the time a check looks.
class LabelHistory : public QObject
{
public:
    explicit LabelHistory(QLabel *label);
    QStringList texts();

private:
    void sample();

    QLabel *m_label;
    QTimer m_timer;
    QStringList m_texts;
};
