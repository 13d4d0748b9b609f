/*
 * Polls the label every millisecond and appends its text when it differs from the last entry;
 * texts() samples once more before returning.
 */
#include "LabelHistory.h"

#include <QLabel>

LabelHistory::LabelHistory(QLabel *label)
    : m_label(label)
{
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &LabelHistory::sample);
    m_timer.start();
    sample();
}

QStringList LabelHistory::texts()
{
    sample();
    return m_texts;
}

void LabelHistory::sample()
{
    if (m_texts.isEmpty() || m_texts.last() != m_label->text())
        m_texts.append(m_label->text());
}
