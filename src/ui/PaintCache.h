#pragma once

// Keeps the last painting of the main window's standard widgets (labels, push buttons, radio
// buttons, check boxes, sliders, scroll bars, combo boxes, tab bars and line edits without
// the focus) and repaints them by copying it. Drawn through the style
// sheet, these widgets were most of a full window repaint: every paint looks up the sheet's
// rules, lays out and shapes the text again and draws antialiased rounded borders, while
// between changes of text, value or state the picture is exactly the same.
//
// How it works: an event filter on each of the window's widgets sees its paint events. When the
// widget's look key (a hash of its size, scale, text, icon, value, state, palette and object
// name) matches the stored picture, the picture is copied and the
// widget's own painting is skipped. Otherwise the widget paints itself as usual and a new
// picture is made shortly after, outside any paint event, with QWidget::render. A widget under
// the mouse always paints itself (hover effects can depend on where in the widget the mouse
// is), and a style, palette, font or dynamic property change drops the picture.

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;

class PaintCache : public QObject
{
    Q_OBJECT

public:
    // Serves the widgets of `window` (and only those).
    explicit PaintCache(QWidget *window);

    // Whether `widget`'s class is one whose painting depends only on what the look key holds.
    static bool isCacheable(const QWidget *widget);
    // A hash of what `widget`'s picture depends on beyond what change events report; 0 when
    // it must paint itself.
    static size_t lookKey(const QWidget *widget);

    // How long after a widget painted itself its new picture is made.
    static constexpr int kRenderDelayMs = 50;

    // For tests and benchmarks: paints served from a stored picture, paints the widget did
    // itself while it was cacheable, and pictures made.
    int hits() const { return m_hits; }
    int misses() const { return m_misses; }
    int renders() const { return m_renders; }
    bool hasPicture(const QWidget *widget) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        size_t key = 0;
        QPixmap picture;
    };

    void watch(QWidget *widget);
    void schedule(QWidget *widget);
    void renderPending();
    void forget(QObject *widget);

    QWidget *m_window;
    QHash<const QObject *, Entry> m_entries;
    QList<QPointer<QWidget>> m_pending;
    QTimer m_timer;
    // The widget being rendered into its picture: its paint events pass through.
    const QWidget *m_rendering = nullptr;
    int m_hits = 0;
    int m_misses = 0;
    int m_renders = 0;
};
