#pragma once

#include "lyrics/LyricsData.h"

#include <QByteArrayView>
#include <QString>

// Lyrics that already exist for a local track: a side-car text file or the file's own tags.
// Everything is read straight from the bytes (ID3v2, Lyrics3v2, MP4 "©lyr", Vorbis comments in
// Ogg or FLAC), without a tag library. Nothing here keeps state; every function is re-entrant
// and runs on pool threads: a tag made to be slow can take a second and 150 MB to decode (a
// SYLT frame of 700,000 entries filling the 4 MiB head). Failures give an empty result so the
// caller can try its next source.

// Side-car "<base>.lrc", then "<base>.txt" beside the track (under 512 KiB), then
// readEmbeddedLyrics(). Empty when mediaPath is not a regular file. Labels: "Local .lrc file" /
// "Local .txt file", the source a transcript the player wrote there was made by (see
// ownTranscriptFileText), or the embedded reader's label.
LyricsData loadLocalLyrics(const QString &mediaPath);

// What the player writes at the start of every lyrics file it saves beside a track by itself.
inline constexpr const char *kOwnTranscriptMark = "[by:Noctyr Player";
// Only this many bytes from the start of a file are searched for the mark.
inline constexpr qsizetype kOwnTranscriptProbeBytes = 512;
// The label of a transcript of ours whose file does not say how it was made.
inline constexpr const char *kSavedTranscriptSource = "Auto-Transcript (Saved .lrc file)";

// Whether the first 512 bytes of a lyrics file, as UTF-8, carry the player's mark: the file is
// one of the player's own transcripts, which a newer transcript may replace, not the user's.
bool isOwnTranscript(QByteArrayView fileStart);

// The text of a transcript's file beside its track: the transcript's LRC with the player's mark
// at its start (added when the text lacks it, as online lyrics do) and its source label in an
// "[re:]" line after the mark, so that loadLocalLyrics labels it as it was labelled when made.
QString ownTranscriptFileText(const LyricsData &transcript);

// Lyrics from the file's own tags, parsed with parseLrc under one of the labels
// "Embedded MP3 lyrics (ID3v2)", "Embedded WAV lyrics (ID3v2)",
// "Embedded M4A/MP4 lyrics (©lyr)", "Embedded Vorbis lyrics",
// "Embedded MP3 lyrics (Lyrics3v2)". Reads at most 4 MiB from the start, 2 MiB (MP4 only)
// and 128 KiB from the end.
LyricsData readEmbeddedLyrics(const QString &mediaPath);

// From a buffer starting with an ID3v2 header: synchronised text (SYLT, or USLT/TXXX holding
// [mm:ss stamps) preferred, else plain USLT/TXXX lyrics, else empty.
QString readId3Lyrics(QByteArrayView bytes);

// The "LYR" field of a Lyrics3 v2.00 block anywhere in the buffer (usually the file's tail).
QString readLyrics3v2(QByteArrayView bytes);

// The first non-empty "data" child of a "©lyr" atom anywhere in the buffer.
QString readMp4Lyrics(QByteArrayView bytes);

// SYNCEDLYRICS=, UNSYNCEDLYRICS= or LYRICS= (any letter case) from a Vorbis comment, in an Ogg
// stream (pages are unwrapped first) or a FLAC metadata block.
QString readVorbisLyrics(QByteArrayView bytes);

// ID3 text of `length` bytes (clamped to the view) in the frame's encoding byte:
// 0 Latin-1 (UTF-8 when it decodes cleanly), 1 UTF-16 with BOM (little-endian without),
// 2 UTF-16 big-endian (a BOM still wins), 3 UTF-8. Trailing NULs are dropped.
QString decodeId3Text(QByteArrayView bytes, qsizetype length, int encoding);
