# Tones, speech and video for the playback engine tests. Runs inside the fixtures folder.
set -euo pipefail
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
tags=(-metadata title="Tone Title" -metadata artist="Tone Artist" -metadata album="Tone Album")

# A 2-second 440 Hz stereo tone at 44.1 kHz in every audio format, with tags.
ff -f lavfi -i "sine=frequency=440:duration=2:sample_rate=44100" -ac 2 tone2s.wav
ff -i tone2s.wav "${tags[@]}" -c:a libmp3lame -b:a 128k -id3v2_version 3 tone2s.mp3
ff -i tone2s.wav "${tags[@]}" -c:a flac tone2s.flac
ff -i tone2s.wav "${tags[@]}" -c:a libvorbis -q:a 3 tone2s.ogg
ff -i tone2s.wav "${tags[@]}" -c:a aac -b:a 128k tone2s.m4a

# Three 1-second tracks for the automatic advance.
for i in 1 2 3; do
  ff -f lavfi -i "sine=frequency=$((300 * i)):duration=1:sample_rate=44100" -ac 2 \
     -metadata title="Track $i" -metadata artist="Advance Artist" -metadata album="Advance Album" \
     -c:a libmp3lame -b:a 96k "advance$i.mp3"
done

# Speech, spoken by flite.
flite -voice slt -t "The raven sat upon the chamber door and spoke of evermore." -o speech.wav
ff -i speech.wav -ar 44100 -ac 2 -metadata title="Speech Title" -metadata artist="Speech Artist" \
   -c:a libmp3lame -b:a 128k speech.mp3

# A short 1920x1080 video with sound.
ff -f lavfi -i "testsrc=size=1920x1080:rate=25:duration=2" \
   -f lavfi -i "sine=frequency=660:duration=2:sample_rate=44100" \
   -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest video1080.mp4

# A video with two embedded subtitle tracks.
printf '1\n00:00:00,000 --> 00:00:03,000\nFirst track line\n' > subs-en.srt
printf '1\n00:00:00,000 --> 00:00:03,000\nZweite Spur\n' > subs-de.srt
ff -f lavfi -i "testsrc=size=640x360:rate=25:duration=3" \
   -f lavfi -i "sine=frequency=500:duration=3:sample_rate=44100" \
   -i subs-en.srt -i subs-de.srt \
   -map 0:v -map 1:a -map 2 -map 3 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac \
   -c:s srt -metadata:s:s:0 language=eng -metadata:s:s:1 language=ger -shortest twosubs.mkv
rm -f subs-en.srt subs-de.srt
