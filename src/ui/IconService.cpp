/*
 * Turns icon names into QIcons that paint glyph outlines taken from two embedded symbol fonts. A
 * name passes through the alias table to a symbol name and through the code point table to a glyph
 * outline, which paintGlyph() scales into the target rectangle. icon() wraps a name and a colour
 * in an Engine, whose pixmap() renders through the same function and keeps the result in
 * QPixmapCache. Tables, fonts, outlines and icons live in function-local statics that are filled
 * on first use and kept until the process ends. MaterialFileIcons maps file system entries onto
 * these icons.
 */
#include "ui/IconService.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRawFont>

namespace Icons {
namespace {

// Glyph outlines are taken at this em size; the engine scales them to the requested size.
constexpr qreal kEm = 24.0;
// Alpha of a disabled icon, whatever the colour's own alpha.
constexpr int kDisabledAlpha = 80;

const QString kFileIconColour = QStringLiteral("#bfc2c7");
const QString kChromeColour = QStringLiteral("#d9d6d5");

const QHash<QString, QString> &aliases()
{
    // Two icon names may share a symbol, as "heart" and "heart-filled" do. What sets them apart is
    // isFilled(), which looks at the icon name and not at the symbol found here.
    static const QHash<QString, QString> table {
        { QStringLiteral("play"), QStringLiteral("play_arrow") },
        { QStringLiteral("pause"), QStringLiteral("pause") },
        { QStringLiteral("stop"), QStringLiteral("stop") },
        { QStringLiteral("previous"), QStringLiteral("skip_previous") },
        { QStringLiteral("next"), QStringLiteral("skip_next") },
        { QStringLiteral("shuffle"), QStringLiteral("shuffle") },
        { QStringLiteral("repeat"), QStringLiteral("repeat") },
        { QStringLiteral("volume"), QStringLiteral("volume_up") },
        { QStringLiteral("folder"), QStringLiteral("folder") },
        { QStringLiteral("plus"), QStringLiteral("add") },
        { QStringLiteral("playlist"), QStringLiteral("queue_music") },
        { QStringLiteral("equalizer"), QStringLiteral("equalizer") },
        { QStringLiteral("heart"), QStringLiteral("favorite") },
        { QStringLiteral("heart-filled"), QStringLiteral("favorite") },
        { QStringLiteral("appearance"), QStringLiteral("palette") },
        { QStringLiteral("settings"), QStringLiteral("settings") },
        { QStringLiteral("link"), QStringLiteral("open_in_new") },
        { QStringLiteral("save"), QStringLiteral("save") },
        { QStringLiteral("remove"), QStringLiteral("delete") },
        { QStringLiteral("minimize"), QStringLiteral("minimize") },
        { QStringLiteral("maximize"), QStringLiteral("crop_square") },
        { QStringLiteral("close"), QStringLiteral("close") },
        { QStringLiteral("youtube"), QStringLiteral("smart_display") },
        { QStringLiteral("fullscreen"), QStringLiteral("fullscreen") },
        { QStringLiteral("more-vertical"), QStringLiteral("more_vert") },
        { QStringLiteral("chevron-left"), QStringLiteral("chevron_left") },
        { QStringLiteral("chevron-right"), QStringLiteral("chevron_right") },
        { QStringLiteral("music"), QStringLiteral("music_note") },
        { QStringLiteral("wave"), QStringLiteral("graphic_eq") },
        { QStringLiteral("disc"), QStringLiteral("album") },
        { QStringLiteral("film"), QStringLiteral("movie") },
        { QStringLiteral("audio-file"), QStringLiteral("audio_file") },
        { QStringLiteral("drive"), QStringLiteral("hard_drive") },
        { QStringLiteral("computer"), QStringLiteral("computer") },
        { QStringLiteral("brand"), QStringLiteral("music_note") },
    };
    return table;
}

// "name hexcode" per line; a later line for a name replaces the earlier one, which is how
// symbols with an older and a current code point resolve to the current one.
const QHash<QString, quint32> &codePoints()
{
    // The lambda runs once, on the first look-up. If the resource cannot be opened the table stays
    // empty for the whole process and each code point reads as 0.
    static const QHash<QString, quint32> table = [] {
        QHash<QString, quint32> result;
        QFile file(QStringLiteral(":/material/codepoints.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            const QList<QByteArray> fields = line.split(' ');
            // The split is at every single space, so a line with two spaces in a row has three
            // fields and is skipped like an empty one.
            if (fields.size() != 2)
                continue;
            bool ok = false;
            const uint code = fields.at(1).toUInt(&ok, 16);
            // The second field is read as hexadecimal, so "e037" is stored as 57399. A field that
            // is not a hexadecimal number stores 0, also over a good value from an earlier line.
            result.insert(QString::fromUtf8(fields.at(0)), ok ? code : 0u);
        }
        return result;
    }();
    return table;
}

// Qt 6.4 cannot choose a variable font's FILL axis, so the outline and filled looks are two
// static instances of the font, cut by scripts/make-icon-font.sh.
QRawFont loadRawFont(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The pixel size given here fixes the units of the outlines: paintGlyph() divides by the same
    // kEm, so the two have to change together.
    QRawFont font(file.readAll(), kEm);
    return font.isValid() ? font : QRawFont();
}

const QRawFont &outlineFont()
{
    // A failed load is kept as well: the font stays invalid and is not read again.
    static const QRawFont font = loadRawFont(QStringLiteral(":/material/symbols.ttf"));
    return font;
}

const QRawFont &filledFont()
{
    static const QRawFont font = loadRawFont(QStringLiteral(":/material/symbols-filled.ttf"));
    return font;
}

QHash<QString, GlyphPath> &glyphCache()
{
    static QHash<QString, GlyphPath> cache;
    return cache;
}

QHash<QPair<QString, QRgb>, QIcon> &iconCache()
{
    // Nothing removes entries, so each colour used with a name keeps one icon for the life of the
    // process.
    static QHash<QPair<QString, QRgb>, QIcon> cache;
    return cache;
}

} // namespace

QString symbolName(const QString &iconName)
{
    return aliases().value(iconName, iconName);
}

quint32 codePoint(const QString &iconName)
{
    return codePoints().value(symbolName(iconName), 0u);
}

bool isFilled(const QString &iconName)
{
    // The test is on the name as given: "play" is filled, while its own symbol name "play_arrow"
    // passed directly is drawn as an outline.
    return iconName == QLatin1String("heart-filled") || iconName == QLatin1String("play")
        || iconName == QLatin1String("pause") || iconName == QLatin1String("stop")
        || iconName == QLatin1String("youtube");
}

const GlyphPath &glyphPath(const QString &iconName)
{
    QHash<QString, GlyphPath> &cache = glyphCache();
    auto it = cache.constFind(iconName);
    if (it != cache.constEnd())
        return *it;

    // The entry is cached even when no glyph is found, so a failed look-up is not repeated at each
    // repaint.
    GlyphPath entry;
    const QRawFont &font = isFilled(iconName) ? filledFont() : outlineFont();
    const quint32 code = codePoint(iconName);
    if (font.isValid()) {
        const char32_t ucs4[] = { char32_t(code) };
        const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(ucs4, 1));
        if (!glyphs.isEmpty()) {
            entry.path = font.pathForGlyph(glyphs.first());
            // Moves the middle between ascent and descent onto y = 0. With ascent 20 and descent 4
            // the glyph box runs from -20 to 4; the offset of 8 makes that -12 to 12.
            entry.offset = (font.ascent() - font.descent()) * 0.5;
            entry.valid = true;
        }
    }
    // The reference points into the hash, and a later insertion may move its entries. Use it
    // before asking for another name, or copy it.
    return *cache.insert(iconName, entry);
}

QIcon icon(const QString &name, const QColor &colour)
{
    const QPair<QString, QRgb> key(name, colour.rgba());
    QHash<QPair<QString, QRgb>, QIcon> &cache = iconCache();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // The QIcon takes ownership of the new engine; the copies handed out share it.
    return *cache.insert(key, QIcon(new Engine(name, colour)));
}

// The icon state is left out because paint() ignores it. Anything new that changes the rendering
// has to go into this key, or pixmaps made before the change are returned.
QString pixmapKey(const QString &name, const QColor &colour, const QSize &size, QIcon::Mode mode)
{
    // Mode numbers: normal 0, disabled 1, active 2, selected 3 (QIcon::Mode's own values).
    return QStringLiteral("umbx_ic_%1_%2_%3x%4_%5")
        .arg(name, QString::number(colour.rgba(), 16), QString::number(size.width()),
            QString::number(size.height()), QString::number(int(mode)));
}

QString suffixIconName(const QString &suffix)
{
    // The suffix is expected without its dot. An empty or unlisted one falls through to "music" at
    // the end.
    const QString s = suffix.toLower();
    if (s == QLatin1String("wav") || s == QLatin1String("flac"))
        return QStringLiteral("wave");
    if (s == QLatin1String("ogg"))
        return QStringLiteral("disc");
    if (s == QLatin1String("m4a"))
        return QStringLiteral("audio-file");
    if (s == QLatin1String("mp4") || s == QLatin1String("avi") || s == QLatin1String("mkv")
        || s == QLatin1String("mov") || s == QLatin1String("webm"))
        return QStringLiteral("film");
    return QStringLiteral("music");
}

QIcon suffixIcon(const QString &suffix)
{
    return icon(suffixIconName(suffix), QColor(kFileIconColour));
}

void paintGlyph(QPainter *painter, const QRectF &rect, const QString &name, const QColor &colour,
    QIcon::Mode mode)
{
    const GlyphPath &glyph = glyphPath(name);
    if (!glyph.valid || rect.isEmpty())
        return;
    QColor fill = colour;
    // This replaces the colour's alpha instead of multiplying it: an alpha of 255 and one of 40
    // both become 80.
    if (mode == QIcon::Disabled)
        fill.setAlpha(kDisabledAlpha);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The path meets these transformations in reverse order: centred on the origin, scaled, then
    // moved to the middle of the rectangle. A 48×32 rectangle gives the scale 32 / 24 = 1.33, so
    // the em covers 32 px and 8 px stay free on each side.
    painter->translate(rect.center());
    const qreal scale = qMin(rect.width(), rect.height()) / kEm;
    painter->scale(scale, scale);
    painter->translate(-kEm / 2.0, glyph.offset);
    painter->fillPath(glyph.path, fill);
    painter->restore();
}

Engine::Engine(const QString &name, const QColor &colour)
    : m_name(name)
    , m_colour(colour)
{ }

Engine::~Engine() = default;

void Engine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    paintGlyph(painter, rect, m_name, m_colour, mode);
}

QPixmap Engine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    if (size.isEmpty())
        return {};
    const QString key = pixmapKey(m_name, m_colour, size, mode);
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    result = QPixmap(size);
    // A new QPixmap has undefined contents; without this fill the area around the glyph would show
    // them.
    result.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is shared with the cache.
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    }
    QPixmapCache::insert(key, result);
    return result;
}

QIconEngine *Engine::clone() const
{
    // Name and colour are the engine's whole state, so a copy made from them renders the same and
    // finds the same cached pixmaps.
    return new Engine(m_name, m_colour);
}

QString Engine::key() const
{
    return QStringLiteral("noctyr-material-symbol");
}

} // namespace Icons

MaterialFileIcons::MaterialFileIcons() = default;
MaterialFileIcons::~MaterialFileIcons() = default;

QIcon MaterialFileIcons::icon(const QFileInfo &info) const
{
    const QColor chrome(Icons::kChromeColour);
    // The root test comes first because a root is a directory too and would otherwise get the
    // folder icon.
    if (info.isRoot())
        return Icons::icon(QStringLiteral("drive"), chrome);
    if (info.isDir())
        return Icons::icon(QStringLiteral("folder"), chrome);
    return Icons::suffixIcon(info.suffix());
}

QIcon MaterialFileIcons::icon(IconType type) const
{
    const QColor chrome(Icons::kChromeColour);
    switch (type) {
    case Computer:
    case Network:
        return Icons::icon(QStringLiteral("computer"), chrome);
    case Drive:
        return Icons::icon(QStringLiteral("drive"), chrome);
    case Folder:
        return Icons::icon(QStringLiteral("folder"), chrome);
    // Takes the remaining types: desktop, trash can and plain file.
    default:
        return Icons::icon(QStringLiteral("audio-file"), chrome);
    }
}

MaterialFileIcons *MaterialFileIcons::shared()
{
    // Held by a bare pointer so that no destructor runs during static destruction, after the
    // application object is gone.
    static MaterialFileIcons *instance = new MaterialFileIcons;
    return instance;
}
