#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QPixmap>
#include <QString>

class QIODevice;

// Cover pictures embedded in audio files, read byte by byte without a tag library:
// ID3v2.2/2.3/2.4 "PIC"/"APIC" frames (MP3, and WAV files carrying an ID3 chunk), FLAC
// picture blocks and MP4/M4A "covr" atoms. Side-car pictures beside a track are found here
// too. Everything in this header except extractEmbeddedCover() works on QImage, so it runs
// without a GUI application (pool threads, tests, fuzz targets).
//
// Every parser treats the input as hostile: lengths are compared with what remains before
// anything is read, and every loop advances by at least one byte, so malformed input ends the
// search quietly with a null picture. The pictures themselves are decoded by PictureDecoder,
// which refuses memory bombs and scales anything larger than PictureDecoder::kCoverSide down.

// The picture embedded in the file at `path`, null when there is none that decodes.
// Needs a QGuiApplication (it returns a QPixmap).
QPixmap extractEmbeddedCover(const QString &path);

namespace CoverArt {

// MP4 files are scanned in their first and last 8 MiB only; WAV files are searched for their
// ID3 chunk in the first 8 MiB.
inline constexpr qint64 kScanWindowBytes = 8 * 1024 * 1024;
// ID3 tags claiming more than 32 MiB are ignored.
inline constexpr qint64 kMaxId3TagBytes = 32 * 1024 * 1024;

// The same search as extractEmbeddedCover(), returning a QImage.
QImage extractEmbeddedCoverImage(const QString &path);
// The search over an open, random-access device; `suffix` is the file's suffix (any case),
// used to recognise MP4 files whose head does not say "ftyp".
QImage extractEmbeddedCoverImage(QIODevice &device, const QString &suffix);

// Which ID3 frame a picture payload came from: "PIC" (ID3v2.2, 3-byte image format) or
// "APIC" (ID3v2.3/2.4, zero-terminated MIME type).
enum class PictureFrame { Pic, Apic };

// Decodes a "PIC"/"APIC" frame payload. `pictureType` receives the picture type byte
// (3 = front cover), 0 when the payload is rejected. When the bytes after the description do
// not decode, the first PNG/JPEG/WebP/GIF signature within the first 512 bytes is tried.
QImage decodePicturePayload(QByteArrayView payload, PictureFrame frame, int *pictureType = nullptr);

// Walks the frames of an ID3v2 tag body (everything after the 10-byte header) of the given
// major version (2, 3 or 4) and header flags. A front cover wins; otherwise the first picture.
QImage findId3PictureInTag(QByteArrayView body, int majorVersion, int headerFlags);

// Reads the ID3v2 tag that starts at `offset` of the device and searches it.
QImage findId3Picture(QIODevice &device, qint64 offset);

// Walks the metadata blocks of a FLAC stream (from offset 4) up to the last-block flag and
// decodes the first picture block that holds a decodable picture.
QImage findFlacPicture(QIODevice &device);

// Decodes one FLAC METADATA_BLOCK_PICTURE body.
QImage decodeFlacPictureBlock(QByteArrayView body);

// Searches a buffer for "covr" atoms and decodes the first "data" child that holds a picture.
QImage findCovrPicture(QByteArrayView buffer);

// Scans the first `window` bytes of the device for "covr" and, when the file is longer, the
// last `window` bytes.
QImage findMp4Picture(QIODevice &device, qint64 window = kScanWindowBytes);

// Finds an "ID3 " (then "id3 ") chunk in the first `window` bytes of a RIFF/WAVE file and
// searches the tag it carries.
QImage findWavPicture(QIODevice &device, qint64 window = kScanWindowBytes);

// The side-car picture of a track: <folder>/<name without its last suffix> + ".png", ".jpg",
// ".jpeg", ".webp", first one that exists and loads. `foundPath` receives its path.
QImage findSideCarPicture(const QString &mediaPath, QString *foundPath = nullptr);

} // namespace CoverArt
