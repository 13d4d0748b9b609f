#pragma once

// Icons of the player: glyphs of the embedded Material Symbols font, painted as vector
// paths in one flat colour at any size.
//
//   button->setIcon(Icons::icon(QStringLiteral("play"), accent));
//
// Icon names are the player's short names ("play", "heart-filled", "folder", ...) or, when
// not in the alias table, Material symbol names as they are ("search", "subtitles").
// Everything here is for the GUI thread.

#include <QColor>
#include <QFileIconProvider>
#include <QIcon>
#include <QIconEngine>
#include <QPainterPath>
#include <QString>

namespace Icons {

// The symbol an icon name stands for: its alias, or the name itself.
QString symbolName(const QString &iconName);

// Code point of an icon name in the symbol font; 0 when the name is unknown.
quint32 codePoint(const QString &iconName);

// Whether the name is drawn from the filled instance of the font ("play", "pause", "stop",
// "youtube", "heart-filled"); all others are outlines.
bool isFilled(const QString &iconName);

// A glyph outline in font pixels of a 24 px em: x runs 0 … 24, the baseline is at y = 0,
// and translating by `offset` vertically centres it on y = 0. `valid` is false when the
// font did not load or the name has no glyph; such icons paint nothing.
struct GlyphPath
{
    QPainterPath path;
    qreal offset = 0.0;
    bool valid = false;
};

// Cached per icon name.
const GlyphPath &glyphPath(const QString &iconName);

// The shared icon for a name and colour (colours compare as 32-bit ARGB): two requests
// with the same pair return copies of one icon backed by one engine.
QIcon icon(const QString &name, const QColor &colour);

// The global pixmap-cache key of one rendering, e.g. "umbx_ic_play_ffef3048_24x24_0".
QString pixmapKey(const QString &name, const QColor &colour, const QSize &size, QIcon::Mode mode);

// Icon name for a file suffix (case does not matter): "wav"/"flac" → "wave", "ogg" →
// "disc", "m4a" → "audio-file", video containers → "film", anything else → "music".
QString suffixIconName(const QString &suffix);

// That icon in the colour of file icons, "#bfc2c7".
QIcon suffixIcon(const QString &suffix);

// The glyph centred in `rect`, filling its shorter side; in disabled mode at alpha 80.
void paintGlyph(QPainter *painter, const QRectF &rect, const QString &name, const QColor &colour,
    QIcon::Mode mode = QIcon::Normal);

// Paints one symbol in one colour. Pixmaps are kept in the application's QPixmapCache under
// pixmapKey(), so repainting an icon at a size already seen is a cache look-up.
class Engine : public QIconEngine
{
public:
    Engine(const QString &name, const QColor &colour);
    ~Engine() override;

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

    QString name() const { return m_name; }
    QColor colour() const { return m_colour; }

private:
    QString m_name;
    QColor m_colour;
};

} // namespace Icons

// File icons for the folder views: drives, folders and media files drawn from the symbol
// font. Install the shared instance with QFileSystemModel::setIconProvider().
class MaterialFileIcons : public QFileIconProvider
{
public:
    MaterialFileIcons();
    ~MaterialFileIcons() override;

    QIcon icon(const QFileInfo &info) const override;
    QIcon icon(IconType type) const override;

    // Created on first use, kept until the process ends.
    static MaterialFileIcons *shared();
};
