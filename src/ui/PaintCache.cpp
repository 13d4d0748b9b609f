#include "ui/PaintCache.h"

#include "ui/Backdrop.h"
#include "ui/SmoothButton.h"
#include "ui/StyledComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPicture>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVariant>

#include <typeinfo>

namespace {

// Appends one field of a look key; the separator keeps neighbouring fields apart.
void add(QString &key, const QString &field)
{
    key += field;
    key += QChar(0x1f);
}

void add(QString &key, qint64 value)
{
    add(key, QString::number(value));
}

} // namespace

PaintCache::PaintCache(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    qApp->installEventFilter(this);
}

bool PaintCache::isCacheable(const QWidget *widget)
{
    // Exact classes only (by the C++ type: a subclass need not declare Q_OBJECT): a subclass
    // may paint something the key does not cover, an animation say. SmoothButton and
    // StyledComboBox paint from state the key holds.
    const std::type_info &type = typeid(*widget);
    return type == typeid(QLabel) || type == typeid(QPushButton) || type == typeid(SmoothButton)
        || type == typeid(QRadioButton) || type == typeid(QCheckBox) || type == typeid(QSlider)
        || type == typeid(QComboBox) || type == typeid(StyledComboBox);
}

QString PaintCache::lookKey(const QWidget *widget)
{
    if (!isCacheable(widget) || widget->underMouse() || widget->size().isEmpty())
        return QString();

    QString key;
    key.reserve(160);
    add(key, QString::fromLatin1(widget->metaObject()->className()));
    add(key, widget->objectName());
    add(key, widget->width());
    add(key, widget->height());
    add(key, QString::number(widget->devicePixelRatioF()));
    add(key,
        (widget->isEnabled() ? 1 : 0) | (widget->hasFocus() ? 2 : 0)
            | (widget->isActiveWindow() ? 4 : 0));
    add(key, qint64(widget->palette().cacheKey()));
    add(key, widget->font().key());
    add(key, int(widget->layoutDirection()));
    add(key, int(widget->foregroundRole()) * 64 + int(widget->backgroundRole()));
    // The style sheet selects rules by dynamic properties (navItem, backgroundTile...), and
    // SmoothButton reads its own (smoothBorder, controlAccent).
    for (const QByteArray &name : widget->dynamicPropertyNames()) {
        if (name.startsWith("_q_"))
            continue;
        add(key, QString::fromLatin1(name));
        add(key, widget->property(name.constData()).toString());
    }

    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->hasSelectedText() || label->movie() || !label->picture().isNull())
            return QString();
        add(key, label->text());
        add(key, label->pixmap().cacheKey());
        add(key, int(label->textFormat()));
        add(key, int(label->alignment()));
        add(key, (label->wordWrap() ? 1 : 0) | (label->hasScaledContents() ? 2 : 0));
        add(key, label->margin());
        add(key, label->indent());
        const QRect contents = label->contentsRect();
        add(key, contents.x() * 4096 + contents.y());
        add(key, contents.width() * 4096 + contents.height());
        add(key, label->frameStyle() * 64 + label->lineWidth());
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        add(key, button->text());
        add(key, button->icon().cacheKey());
        add(key, button->iconSize().width() * 4096 + button->iconSize().height());
        int state = (button->isDown() ? 1 : 0) | (button->isChecked() ? 2 : 0)
            | (button->isCheckable() ? 4 : 0);
        if (const auto *push = qobject_cast<const QPushButton *>(widget)) {
            if (push->menu())
                return QString();
            state |= (push->isFlat() ? 8 : 0) | (push->isDefault() ? 16 : 0)
                | (push->autoDefault() ? 32 : 0);
        }
        add(key, state);
    } else if (const auto *slider = qobject_cast<const QSlider *>(widget)) {
        add(key, slider->minimum());
        add(key, slider->maximum());
        add(key, slider->value());
        add(key, slider->sliderPosition());
        add(key,
            int(slider->orientation()) | (slider->isSliderDown() ? 4 : 0)
                | (slider->invertedAppearance() ? 8 : 0));
        add(key, int(slider->tickPosition()) * 65536 + slider->tickInterval());
    } else if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
        if (combo->isEditable() || (combo->view() && combo->view()->isVisible()))
            return QString();
        add(key, combo->currentIndex());
        add(key, combo->currentText());
        add(key, combo->itemIcon(combo->currentIndex()).cacheKey());
        add(key, combo->iconSize().width() * 4096 + combo->iconSize().height());
    }
    return key;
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
        const QString key = lookKey(widget);
        if (key.isEmpty())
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
    case QEvent::StyleChange:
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
    m_pending.append(widget);
    if (m_scheduled)
        return;
    m_scheduled = true;
    // After the paint: a widget cannot be rendered into a picture inside its own paint event.
    QTimer::singleShot(0, this, &PaintCache::renderPending);
}

void PaintCache::renderPending()
{
    m_scheduled = false;
    const QList<QPointer<QWidget>> pending = std::exchange(m_pending, {});
    for (const QPointer<QWidget> &pointer : pending) {
        QWidget *widget = pointer.data();
        if (!widget || !widget->isVisible())
            continue;
        const QString key = lookKey(widget);
        if (key.isEmpty())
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
