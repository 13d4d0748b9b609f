#include "ui/ButtonFactory.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// Leading glyphs of button texts and the icon each stands for, matched in this order.
const QList<QPair<QString, QString>> &glyphIcons()
{
    static const QList<QPair<QString, QString>> table = {
        { QStringLiteral("◉"), QStringLiteral("play") },
        { QStringLiteral("≡"), QStringLiteral("playlist") },
        { QStringLiteral("＋"), QStringLiteral("plus") },
        { QStringLiteral("▱"), QStringLiteral("folder") },
        { QStringLiteral("↗"), QStringLiteral("link") },
        { QStringLiteral("☷"), QStringLiteral("equalizer") },
        { QStringLiteral("◈"), QStringLiteral("appearance") },
        { QStringLiteral("⚙"), QStringLiteral("settings") },
        { QStringLiteral("⇄"), QStringLiteral("shuffle") },
        { QStringLiteral("⏮"), QStringLiteral("previous") },
        { QStringLiteral("▶"), QStringLiteral("play") },
        { QStringLiteral("■"), QStringLiteral("stop") },
        { QStringLiteral("⏭"), QStringLiteral("next") },
        { QStringLiteral("↻"), QStringLiteral("repeat") },
        { QStringLiteral("♪"), QStringLiteral("volume") },
        { QStringLiteral("♡"), QStringLiteral("heart") },
    };
    return table;
}

// Until the symbol font is embedded, an icon is the closest Unicode glyph drawn in the colour.
QString glyphFor(const QString &name)
{
    static const QHash<QString, QString> glyphs = {
        { QStringLiteral("play"), QStringLiteral("▶") },
        { QStringLiteral("pause"), QStringLiteral("❚❚") },
        { QStringLiteral("stop"), QStringLiteral("■") },
        { QStringLiteral("next"), QStringLiteral("⏭") },
        { QStringLiteral("previous"), QStringLiteral("⏮") },
        { QStringLiteral("shuffle"), QStringLiteral("⇄") },
        { QStringLiteral("repeat"), QStringLiteral("↻") },
        { QStringLiteral("volume"), QStringLiteral("♪") },
        { QStringLiteral("heart"), QStringLiteral("♡") },
        { QStringLiteral("heart-filled"), QStringLiteral("♥") },
        { QStringLiteral("playlist"), QStringLiteral("≡") },
        { QStringLiteral("plus"), QStringLiteral("+") },
        { QStringLiteral("folder"), QStringLiteral("▱") },
        { QStringLiteral("link"), QStringLiteral("↗") },
        { QStringLiteral("equalizer"), QStringLiteral("☷") },
        { QStringLiteral("appearance"), QStringLiteral("◈") },
        { QStringLiteral("settings"), QStringLiteral("⚙") },
        { QStringLiteral("save"), QStringLiteral("⤓") },
        { QStringLiteral("remove"), QStringLiteral("−") },
        { QStringLiteral("close"), QStringLiteral("✕") },
        { QStringLiteral("minimize"), QStringLiteral("—") },
        { QStringLiteral("maximize"), QStringLiteral("□") },
        { QStringLiteral("more-vertical"), QStringLiteral("⋮") },
        { QStringLiteral("shopping_bag"), QStringLiteral("◫") },
        { QStringLiteral("youtube"), QStringLiteral("▷") },
        { QStringLiteral("music"), QStringLiteral("♫") },
        { QStringLiteral("video"), QStringLiteral("▣") },
    };
    return glyphs.value(name, QStringLiteral("•"));
}

} // namespace

QIcon uiIcon(const QString &name, const QColor &color)
{
    const QString cacheKey = name + QLatin1Char('|') + color.name(QColor::HexArgb);
    static QHash<QString, QIcon> cache;
    const auto found = cache.constFind(cacheKey);
    if (found != cache.constEnd())
        return *found;

    constexpr int kSide = 64;
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(kSide * 3 / 4);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyphFor(name));
    painter.end();
    const QIcon icon(pixmap);
    cache.insert(cacheKey, icon);
    return icon;
}

QPushButton *makeButton(const QString &text, QBoxLayout *layout)
{
    auto *button = new QPushButton;
    QString label = text;
    for (const auto &[glyph, iconName] : glyphIcons()) {
        if (text.startsWith(glyph)) {
            label = text.mid(glyph.size()).trimmed();
            button->setIcon(uiIcon(iconName, kIconColor));
            break;
        }
    }
    button->setText(label);
    if (layout && layout->objectName() == QLatin1String("transport"))
        button->setProperty("smoothBorder", true);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(34);
    if (layout)
        layout->addWidget(button);
    return button;
}

QFrame *makePanel(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("panel"));
    return frame;
}

QLabel *makeLabel(const QString &text, const QString &styleClass, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(styleClass);
    return label;
}
