# Media with lyrics in their tags, and plain tracks the lyrics tests tag by hand or pair with
# side-car files. Runs inside the fixtures folder.
set -euo pipefail
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
lrc=$'[00:01.50] Shadows rise in the cathedral\n[00:05.20] Crimson wings upon the bar'

# An 8-second tone without any tag: the card test plays it beside a side-car .lrc, and the
# reader tests put hand-built ID3v2 tags, Lyrics3v2 blocks or RIFF chunks around its audio.
ff -f lavfi -i "sine=frequency=330:duration=8:sample_rate=44100" -ac 1 \
   -c:a libmp3lame -b:a 64k -write_id3v2 0 -write_xing 0 lyrics-plain.mp3
ff -f lavfi -i "sine=frequency=330:duration=1:sample_rate=22050" -ac 1 lyrics-plain.wav

# Tag writers' own lyrics: ffmpeg stores "lyrics-eng" as an ID3 TXXX frame, "lyrics" as a
# Vorbis comment (lower-case key) in FLAC and Ogg, and as the "©lyr" atom in M4A.
ff -f lavfi -i "sine=frequency=330:duration=1" -metadata "lyrics-eng=$lrc" \
   -c:a libmp3lame -b:a 64k -id3v2_version 4 lyrics-txxx.mp3
ff -f lavfi -i "sine=frequency=330:duration=1" -metadata "lyrics=$lrc" -c:a flac lyrics.flac
ff -f lavfi -i "sine=frequency=330:duration=1" -metadata "lyrics=$lrc" -c:a libvorbis lyrics.ogg
ff -f lavfi -i "sine=frequency=330:duration=1" -metadata "lyrics=$lrc" -c:a aac lyrics.m4a

# A comment packet longer than one Ogg page (about 64 KiB), so it crosses page borders.
long=$(for i in $(seq 0 1999); do printf '[%02d:%02d.00] Line number %d of the long lyrics\n' \
  $((i / 60)) $((i % 60)) "$i"; done)
ff -f lavfi -i "sine=frequency=330:duration=1" -metadata "lyrics=$long" -c:a libvorbis \
   lyrics-long.ogg

# An MP4 of about 6 MiB (noise video compresses badly) whose metadata, which ffmpeg writes
# last, lies beyond the 4 MiB head.
ff -f lavfi -i "nullsrc=size=320x240:rate=25:duration=1.5,noise=alls=100:allf=t" \
   -f lavfi -i "sine=frequency=330:duration=1.5" -metadata "lyrics=$lrc" \
   -c:v mpeg4 -q:v 2 -c:a aac -shortest lyrics-big.mp4
