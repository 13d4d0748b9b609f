# Small MP3s for the tag reader's title rule. Runs inside the fixtures folder.
set -euo pipefail
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
mkdir -p tags/case
tone=(-f lavfi -i "sine=frequency=330:duration=1:sample_rate=44100" -ac 1 -c:a libmp3lame -b:a 64k
      -fflags +bitexact -map_metadata -1)

ff "${tone[@]}" tags/untagged.mp3
ff "${tone[@]}" tags/Live.at.home.mp3
# A title tag that only repeats the file name, and one that differs from it in letter case.
ff "${tone[@]}" -metadata title="track01.mp3" tags/track01.mp3
ff "${tone[@]}" -metadata title="Track01.mp3" tags/case/track01.mp3
ff "${tone[@]}" -metadata title="Nächte — 夜の歌" -metadata artist="Ångström" \
   -metadata album="Ünïcode Øde" tags/utf8.mp3
ff "${tone[@]}" -metadata artist="Only Artist" tags/artist-only.mp3
