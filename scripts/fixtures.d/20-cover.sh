# Audio files carrying real cover art, for the cover extraction tests. Each cover has its own
# colour and size so a test can tell which picture it got. Runs inside the fixtures folder.
set -euo pipefail
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

ff -f lavfi -i "color=c=red:size=64x48" -frames:v 1 cover-red.png
ff -f lavfi -i "color=c=blue:size=40x40" -frames:v 1 -q:v 2 cover-blue.jpg
ff -f lavfi -i "color=c=lime:size=32x64" -frames:v 1 cover-green.png
ff -f lavfi -i "color=c=yellow:size=50x30" -frames:v 1 -q:v 2 cover-yellow.jpg
ff -f lavfi -i "sine=frequency=440:duration=1:sample_rate=44100" -ac 2 cover-tone.wav

pic=(-map 0:a -map 1:v -c:v copy -disposition:v attached_pic)
ff -i cover-tone.wav -i cover-red.png "${pic[@]}" -c:a libmp3lame -b:a 96k -id3v2_version 3 \
   -metadata:s:v comment="Cover (front)" cover-id3v23.mp3
ff -i cover-tone.wav -i cover-blue.jpg "${pic[@]}" -c:a libmp3lame -b:a 96k -id3v2_version 4 \
   -metadata:s:v comment="Cover (front)" cover-id3v24.mp3
ff -i cover-tone.wav -i cover-green.png "${pic[@]}" -c:a flac -metadata:s:v comment="Cover (front)" \
   cover.flac
ff -i cover-tone.wav -i cover-yellow.jpg "${pic[@]}" -c:a aac -b:a 96k cover.m4a

# The same audio without any picture, for the side-car and fallback tests.
ff -i cover-tone.wav -c:a flac cover-none.flac
ff -i cover-tone.wav -c:a libmp3lame -b:a 96k cover-none.mp3
rm -f cover-tone.wav
