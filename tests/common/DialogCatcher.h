#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// Closes every message box that opens while it lives and remembers its title and text, so
// that window tests can check the warnings a user would see without blocking on them.
class DialogCatcher : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString title;
        QString text;
    };

    explicit DialogCatcher(QObject *parent = nullptr);

    const QList<Box> &boxes() const { return m_boxes; }
    // The texts seen so far, "title: text" each.
    QStringList summaries() const;
    void clear() { m_boxes.clear(); }

private:
    void sweep();

    QTimer m_timer;
    QList<Box> m_boxes;
};
