#pragma once

#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

// The square cover view of the now-playing card.
//
// Give it the current track with setMediaSource() (or setSource() for any path). It shows, in
// this order of preference: the picture embedded in the file, a side-car picture beside it
// (Song.png, Song.jpg, Song.jpeg, Song.webp for Song.flac), the fallback image passed in, and
// otherwise the built-in cathedral artwork with the "UMBRAVOX" caption. The picture is
// centre-cropped to the largest square that fits the widget, with rounded corners.
//
// Calling setMediaSource() again for the same unchanged file (same absolute path,
// modification time and size) that already has a picture does nothing, so it is cheap to
// call on every track start. A file without any art is searched again on each call, so a
// side-car picture added later shows up. The scaled drawing is kept until the side length or
// the device pixel ratio changes.
//
// The owner sets the size; the main window gives it a minimum of 245 x 245.
class QPainter;

class Artwork : public QWidget
{
    Q_OBJECT

public:
    explicit Artwork(QWidget *parent = nullptr);

    // Shows the art for `path`: an audio file (by suffix: mp3, flac, m4a, mp4, ogg, wav, aac;
    // handled as setMediaSource(path, {})), an image file, or nothing when empty.
    void setSource(const QString &path);

    // Shows the art of a media file, falling back to side-car pictures, then to
    // `fallbackImagePath`, then to the default art. A path that is not an existing regular
    // file is handed to setSource(fallbackImagePath).
    void setMediaSource(const QString &mediaPath, const QString &fallbackImagePath = {});

    // The file the current picture came from (media file, side-car or image), empty when the
    // default art is shown.
    QString source() const { return m_source; }
    // "<absolute path>|<modified ms since epoch>|<size>" of the media file last examined.
    QString cacheKey() const { return m_cacheKey; }
    // The picture as decoded (full size up to PictureDecoder::kCoverSide pixels a side, larger
    // ones scaled down); null while the default art is shown.
    QPixmap picture() const { return m_picture; }

    // The caption font for a square of `side` pixels: Georgia, 8 pt below 200 px, else 12 pt.
    static QFont captionFont(int side);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void dropScaled();
    void paintArtwork(QPainter &painter);

    QString m_source;
    QString m_cacheKey;
    QPixmap m_picture;
    QPixmap m_scaled;
    QSize m_scaledSize;
    double m_scaledRatio = 0.0;
    // The whole painting (picture cut to the rounded square, shade and caption), made again
    // when the size, scale or picture changes: a repaint is then one plain copy instead of
    // a blend through an antialiased clip path.
    QPixmap m_rendering;
    QSize m_renderingSize;
    qint64 m_renderingPicture = 0;
};
