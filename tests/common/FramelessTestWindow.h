#pragma once

#include "platform/ChromeGeometry.h"
#include "platform/ChromePress.h"
#include "platform/WindowChromeState.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

// A small frameless window with the player's chrome, for the tests and benchmarks of moving,
// resizing, maximize and fullscreen on real screens and window managers: a header band with a
// wordmark label, a plain header button and the minimize and maximize buttons, and a body.
// Its event handling is the one the main window's chrome needs, built on the core's rules:
// - the header's event filter (on the header and its label) and the window's own mouse events
//   (its margins hold the resize border and the top of the header band) hand every mouse
//   event to one ChromePress with what is under it (headerHit, chromeHitTest) and start
//   QWindow::startSystemMove, startSystemResize or toggleMaximized as it answers; the cursor
//   follows chromeCursor;
// - toggleMaximized, toggleFullScreen and leaveFullScreen go through WindowChromeState;
// - the move and resize events note the geometry, the state-change event reports the state
//   (WindowChromeState::noteGeometry, windowStateChanged);
// - the state-change and show events queue the deferred refresh (planShellRefresh).
// No Q_OBJECT, so that benchmarks can include it without moc.
class FramelessTestWindow : public QWidget
{
public:
    // `wantedMinimum`: the minimum size on a large screen (the player's is 1280 x 720; the
    // tests' window is small so that it can move and grow on a small virtual screen).
    explicit FramelessTestWindow(QSize wantedMinimum = QSize(200, 150))
        : m_wantedMinimum(wantedMinimum)
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
        setWindowTitle(QStringLiteral("frameless test window"));
        setMouseTracking(true);
        setAutoFillBackground(false);

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
        layout->setSpacing(0);
        header = new QWidget;
        header->setFixedHeight(kHeaderBand - kMargin);
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        wordmark = new QLabel(QStringLiteral("WORDMARK"));
        wordmark->setMinimumWidth(80);
        headerButton = new QPushButton(QStringLiteral("Donate"));
        minimizeButton = new QPushButton(QStringLiteral("_"));
        maximizeButton = new QPushButton(QStringLiteral("[]"));
        maximizeButton->setObjectName(QStringLiteral("windowMaximize"));
        for (QPushButton *button : { minimizeButton, maximizeButton })
            button->setFixedSize(32, 32);
        row->addWidget(wordmark);
        row->addStretch(1);
        row->addWidget(headerButton);
        row->addWidget(minimizeButton);
        row->addWidget(maximizeButton);
        body = new QLabel(QStringLiteral("body"));
        body->setAlignment(Qt::AlignCenter);
        layout->addWidget(header);
        layout->addWidget(body, 1);

        header->installEventFilter(this);
        wordmark->installEventFilter(this);
        QObject::connect(minimizeButton, &QPushButton::clicked, this, &QWidget::showMinimized);
        QObject::connect(
            maximizeButton, &QPushButton::clicked, this, [this] { toggleMaximized(); });
        resize(400, 300);
    }

    QWidget *header = nullptr;
    QLabel *wordmark = nullptr;
    QPushButton *headerButton = nullptr;
    QPushButton *minimizeButton = nullptr;
    QPushButton *maximizeButton = nullptr;
    QLabel *body = nullptr;
    WindowChromeState chrome;
    ChromePress press;

    // What the chrome did, for the tests.
    int headerToggles = 0; // maximize toggles from a header double-click
    int moveRequests = 0;
    bool lastMoveStarted = false;
    QPoint lastMoveStartPos; // global, where the pointer was when the move was asked
    Qt::Edges lastResizeEdges;
    bool lastResizeStarted = false;
    QPoint lastResizeStartPos;
    int pointerMoves = 0; // motions over the window's own area
    int refreshes = 0;
    // The last paint: its size and when it ended (on paintClock); with the count, a benchmark
    // sees when a change has reached the screen.
    int paints = 0;
    QSize lastPaintSize;
    qint64 lastPaintNs = 0;
    QElapsedTimer paintClock;

    WindowSnapshot snapshot() const
    {
        WindowSnapshot now;
        now.mode = isFullScreen() ? WindowMode::FullScreen
            : isMaximized()       ? WindowMode::Maximized
                                  : WindowMode::Normal;
        now.geometry = geometry();
        now.normalGeometry = normalGeometry();
        if (const QScreen *s = screen())
            now.availableArea = s->availableGeometry();
        return now;
    }

    void toggleMaximized() { apply(chrome.toggleMaximized(snapshot())); }
    void toggleFullScreen() { apply(chrome.toggleFullScreen(snapshot())); }
    void leaveFullScreen() { apply(chrome.leaveFullScreen(snapshot())); }

    // Shows the window normal on `target` with `rect`, as a restore does.
    void placeOn(QScreen *target, const QRect &rect)
    {
        showNormal();
        if (windowHandle())
            windowHandle()->setScreen(target);
        setGeometry(rect);
        scheduleShellRefresh();
    }

    void scheduleShellRefresh()
    {
        if (m_refreshPending)
            return;
        m_refreshPending = true;
        QTimer::singleShot(0, this, [this] { refresh(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            auto *widget = qobject_cast<QWidget *>(watched);
            const QPoint inWindow = widget->mapTo(this, mouse->position().toPoint());
            if (act(mouse, headerHit(isFullScreen(), inWindow.y())))
                return true;
            break;
        }
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (!act(event, hitAt(event->position())))
            QWidget::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (!act(event, hitAt(event->position())))
            QWidget::mouseDoubleClickEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        ++pointerMoves;
        const ChromeHit hit = hitAt(event->position());
        const Qt::CursorShape shape = chromeCursor(hit);
        if (!press.isArmed() && cursor().shape() != shape)
            setCursor(shape);
        if (!act(event, hit))
            QWidget::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!act(event, hitAt(event->position())))
            QWidget::mouseReleaseEvent(event);
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            chrome.windowStateChanged(snapshot());
            scheduleShellRefresh();
        }
        QWidget::changeEvent(event);
    }

    void moveEvent(QMoveEvent *event) override
    {
        chrome.noteGeometry(snapshot());
        QWidget::moveEvent(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        chrome.noteGeometry(snapshot());
        QWidget::resizeEvent(event);
    }

    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        scheduleShellRefresh();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(24, 20, 28));
        painter.fillRect(QRect(0, 0, width(), kHeaderBand), QColor(60, 30, 40));
        if (!paintClock.isValid())
            paintClock.start();
        ++paints;
        lastPaintSize = size();
        lastPaintNs = paintClock.nsecsElapsed();
    }

private:
    static constexpr int kMargin = 12;
    QSize m_wantedMinimum;
    bool m_refreshPending = false;

    ChromeHit hitAt(const QPointF &pos) const
    {
        const qreal ratio = devicePixelRatioF();
        ChromeHitInput input = chromeHitInputForLogical(size(), pos, ratio);
        input.maximized = isMaximized();
        input.fullScreen = isFullScreen();
        input.maximizeButton
            = QRect(maximizeButton->mapTo(this, QPoint(0, 0)), maximizeButton->size());
        return chromeHitTest(input, [this](const QPoint &logical) {
            for (QWidget *w = childAt(logical); w && w != this; w = w->parentWidget()) {
                if (qobject_cast<QAbstractButton *>(w))
                    return true;
            }
            return false;
        });
    }

    bool act(QMouseEvent *event, ChromeHit hit)
    {
        const QPoint global = event->globalPosition().toPoint();
        switch (press.mouseEvent(event->type(), event->button(), event->buttons(), global, hit)) {
        case ChromePress::Action::Pass:
            return false;
        case ChromePress::Action::Consume:
            return true;
        case ChromePress::Action::ToggleMaximized:
            ++headerToggles;
            toggleMaximized();
            return true;
        case ChromePress::Action::Move:
            ++moveRequests;
            lastMoveStartPos = global;
            lastMoveStarted = windowHandle() && windowHandle()->startSystemMove();
            return lastMoveStarted;
        case ChromePress::Action::Resize:
            lastResizeEdges = press.edges();
            lastResizeStartPos = global;
            lastResizeStarted = windowHandle() && windowHandle()->startSystemResize(press.edges());
            return lastResizeStarted;
        }
        return false;
    }

    void apply(const WindowChange &change)
    {
        switch (change.show) {
        case WindowChange::Show::Nothing:
            break;
        case WindowChange::Show::Maximized:
            showMaximized();
            break;
        case WindowChange::Show::FullScreen:
            showFullScreen();
            break;
        case WindowChange::Show::Normal: {
            QScreen *current = screen();
            showNormal();
            if (windowHandle() && current)
                windowHandle()->setScreen(current);
            setGeometry(change.geometry);
            break;
        }
        }
        if (change.refresh)
            scheduleShellRefresh();
    }

    void refresh()
    {
        m_refreshPending = false;
        ++refreshes;
        const QScreen *s = screen();
        ShellRefreshInput input;
        input.availableArea = s ? s->availableGeometry() : QRect();
        input.wantedMinimum = m_wantedMinimum;
        input.minimumSize = minimumSize();
        input.geometry = geometry();
        input.fullScreen = isFullScreen();
        input.maximized = isMaximized();
        input.minimized = isMinimized();
        const ShellRefreshChange change = planShellRefresh(input);
        if (change.setMinimumSize)
            setMinimumSize(change.minimumSize);
        if (change.setGeometry)
            setGeometry(change.geometry);
        update();
    }
};
