#include "ui/PaintCache.h"

#include "ui/Backdrop.h"
#include "ui/SmoothButton.h"
#include "ui/StyledComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPicture>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QVariant>

#include <typeinfo>

namespace {

// Folds one more value into a look key.
template<typename T>
void add(size_t &key, const T &value)
{
    key = qHashMulti(key, value);
}

void add(size_t &key, const QRect &rect)
{
    key = qHashMulti(key, rect.x(), rect.y(), rect.width(), rect.height());
}

void add(size_t &key, const QSize &size)
{
    key = qHashMulti(key, size.width(), size.height());
}

} // namespace

PaintCache::PaintCache(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kRenderDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &PaintCache::renderPending);
    // On the window's own widgets rather than on the application: an application filter
    // would see every timer and queued call of every object, many times a second even
    // while the player is paused.
    watch(window);
}

void PaintCache::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool PaintCache::isCacheable(const QWidget *widget)
{
    // Exact classes only (by the C++ type: a subclass need not declare Q_OBJECT): a subclass
    // may paint something the key does not cover, an animation say. SmoothButton and
    // StyledComboBox paint from state the key holds.
    const std::type_info &type = typeid(*widget);
    return type == typeid(QLabel) || type == typeid(QPushButton) || type == typeid(SmoothButton)
        || type == typeid(QRadioButton) || type == typeid(QCheckBox) || type == typeid(QSlider)
        || type == typeid(QScrollBar) || type == typeid(QComboBox) || type == typeid(StyledComboBox)
        || type == typeid(QTabBar) || type == typeid(QLineEdit);
}

size_t PaintCache::lookKey(const QWidget *widget)
{
    // While a mouse button is down a slider or scroll bar can show a pressed part the key
    // does not describe (the mouse may have left the widget while dragging).
    if (!isCacheable(widget) || widget->underMouse() || widget->size().isEmpty()
        || QGuiApplication::mouseButtons() != Qt::NoButton)
        return 0;

    // Palette, font, style sheet and dynamic property changes (the sheet selects rules by
    // properties such as navItem; SmoothButton reads controlAccent) arrive as events, which
    // drop the picture; the rest of what a widget's look depends on is read here.
    size_t key = 0;
    add(key, widget->objectName());
    add(key, widget->size());
    add(key, widget->devicePixelRatioF());
    add(key,
        (widget->isEnabled() ? 1 : 0) | (widget->hasFocus() ? 2 : 0)
            | (widget->isActiveWindow() ? 4 : 0) | (int(widget->layoutDirection()) << 3));
    add(key, widget->palette().cacheKey());
    add(key, int(widget->foregroundRole()) * 64 + int(widget->backgroundRole()));

    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        // With the focus, a label's links can be stepped through by keyboard.
        if (label->hasSelectedText() || label->movie() || !label->picture().isNull()
            || label->hasFocus())
            return 0;
        add(key, label->text());
        add(key, label->pixmap().cacheKey());
        add(key, int(label->textFormat()) * 65536 + int(label->alignment()));
        add(key, (label->wordWrap() ? 1 : 0) | (label->hasScaledContents() ? 2 : 0));
        add(key, label->margin() * 65536 + label->indent());
        add(key, label->contentsRect());
        add(key, label->frameStyle() * 64 + label->lineWidth());
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        add(key, button->text());
        add(key, button->icon().cacheKey());
        add(key, button->iconSize());
        int state = (button->isDown() ? 1 : 0) | (button->isChecked() ? 2 : 0)
            | (button->isCheckable() ? 4 : 0);
        if (const auto *push = qobject_cast<const QPushButton *>(widget)) {
            if (push->menu())
                return 0;
            state |= (push->isFlat() ? 8 : 0) | (push->isDefault() ? 16 : 0)
                | (push->autoDefault() ? 32 : 0);
        }
        add(key, state);
    } else if (const auto *slider = qobject_cast<const QAbstractSlider *>(widget)) {
        // Sliders and scroll bars; the page step sets a scroll bar's handle length.
        add(key, slider->minimum());
        add(key, slider->maximum());
        add(key, slider->value());
        add(key, slider->sliderPosition());
        add(key, slider->pageStep());
        add(key,
            int(slider->orientation()) | (slider->isSliderDown() ? 4 : 0)
                | (slider->invertedAppearance() ? 8 : 0));
        if (const auto *ticks = qobject_cast<const QSlider *>(widget))
            add(key, int(ticks->tickPosition()) * 65536 + ticks->tickInterval());
    } else if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
        if (combo->isEditable() || (combo->view() && combo->view()->isVisible()))
            return 0;
        add(key, combo->currentIndex());
        add(key, combo->currentText());
        add(key, combo->itemIcon(combo->currentIndex()).cacheKey());
        add(key, combo->iconSize());
    } else if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
        add(key, tabs->count());
        add(key, tabs->currentIndex());
        add(key,
            int(tabs->shape()) | (tabs->documentMode() ? 64 : 0) | (tabs->drawBase() ? 128 : 0)
                | (tabs->expanding() ? 256 : 0) | (int(tabs->elideMode()) << 9));
        add(key, tabs->iconSize());
        for (int i = 0; i < tabs->count(); ++i) {
            // The rectangles follow the scroll offset when the tabs do not fit.
            add(key, tabs->tabRect(i));
            add(key, tabs->tabText(i));
            add(key, tabs->tabIcon(i).cacheKey());
            add(key, tabs->tabTextColor(i).rgba());
            add(key, (tabs->isTabEnabled(i) ? 1 : 0) | (tabs->isTabVisible(i) ? 2 : 0));
        }
    } else if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
        // With the focus the cursor blinks; a selection is drawn.
        if (edit->hasFocus() || edit->hasSelectedText())
            return 0;
        add(key, edit->text());
        add(key, edit->displayText());
        add(key, edit->placeholderText());
        add(key, edit->cursorPosition());
        add(key,
            int(edit->echoMode()) | (edit->isReadOnly() ? 8 : 0) | (edit->hasFrame() ? 16 : 0)
                | (int(edit->alignment()) << 5));
        const QMargins margins = edit->textMargins();
        add(key, QRect(margins.left(), margins.top(), margins.right(), margins.bottom()));
    }
    return key == 0 ? 1 : key;
}

bool PaintCache::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint: {
        if (!watched->isWidgetType())
            break;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget == m_rendering || !isCacheable(widget) || widget->window() != m_window)
            break;
        const size_t key = lookKey(widget);
        if (key == 0)
            break;
        const auto it = m_entries.constFind(widget);
        if (it != m_entries.cend() && it->key == key) {
            ++m_hits;
            QPainter painter(widget);
            drawCard(&painter, it->picture, static_cast<QPaintEvent *>(event)->region());
            return true;
        }
        ++m_misses;
        schedule(widget);
        break;
    }
    case QEvent::ChildAdded:
        // A widget put into the window later (a row of lyrics, a rebuilt list) is watched
        // too, with anything it already holds.
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            watch(static_cast<QWidget *>(child));
        break;
    case QEvent::StyleChange:
    case QEvent::DynamicPropertyChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::Polish:
    case QEvent::LanguageChange:
    case QEvent::LocaleChange:
        if (watched != m_rendering)
            m_entries.remove(watched);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PaintCache::schedule(QWidget *widget)
{
    if (!m_pending.contains(widget))
        m_pending.append(widget);
    // After the paint (a widget cannot be rendered into a picture inside its own paint
    // event), and once the widgets have kept still for a moment: while a window is being
    // resized every step would otherwise paint each widget twice.
    m_timer.start();
}

void PaintCache::renderPending()
{
    const QList<QPointer<QWidget>> pending = std::exchange(m_pending, {});
    for (const QPointer<QWidget> &pointer : pending) {
        QWidget *widget = pointer.data();
        if (!widget || !widget->isVisible())
            continue;
        const size_t key = lookKey(widget);
        if (key == 0)
            continue;
        auto it = m_entries.find(widget);
        if (it != m_entries.end() && it->key == key)
            continue; // queued twice
        const qreal ratio = widget->devicePixelRatioF();
        QPixmap picture(widget->size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        // Qt paints a style-sheet background before the paint event and the filter cannot
        // skip it, so the picture holds the paint event's drawing only.
        const bool styled = widget->testAttribute(Qt::WA_StyledBackground);
        widget->setAttribute(Qt::WA_StyledBackground, false);
        m_rendering = widget;
        widget->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
        m_rendering = nullptr;
        widget->setAttribute(Qt::WA_StyledBackground, styled);
        ++m_renders;
        if (it == m_entries.end()) {
            connect(widget, &QObject::destroyed, this, &PaintCache::forget);
            m_entries.insert(widget, { key, picture });
        } else {
            *it = { key, picture };
        }
    }
}

bool PaintCache::hasPicture(const QWidget *widget) const
{
    return m_entries.contains(widget);
}

void PaintCache::forget(QObject *widget)
{
    m_entries.remove(widget);
}
