# Songs for the transcription tests: flite's slt voice speaks four known lines at known
# times over faint noise, and a near-silent ambient track. Runs inside the fixtures folder.
set -euo pipefail
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

lines=(
  "The raven sat upon the chamber door"
  "Dark wings were folded in the cold night"
  "A lantern burned beside the silent grave"
  "And morning never came to the old town"
)
# Where each line's first sound begins, in ms. The gaps differ on purpose.
starts=(1000 5600 10900 16400)
total=21

: > transcribe4.times
inputs=()
for i in "${!lines[@]}"; do
  flite -voice slt -t "${lines[$i]}" -o "$work/raw$i.wav"
  # Cut flite's own lead-in silence so the line's sound starts exactly at its placement.
  sox -R "$work/raw$i.wav" -r 16000 -c 1 "$work/trim$i.wav" silence 1 0.01 0.5%
  sox -R "$work/trim$i.wav" "$work/placed$i.wav" pad "$(printf '%d.%03d' $((starts[i] / 1000)) $((starts[i] % 1000)))"
  printf '%s\t%s\n' "${starts[$i]}" "${lines[$i]}" >> transcribe4.times
  inputs+=("$work/placed$i.wav")
done
sox -R -n -r 16000 -c 1 -b 16 "$work/noise.wav" synth "$total" pinknoise gain -50
sox -R -m "${inputs[@]}" "$work/noise.wav" "$work/voice.wav" trim 0 "$total"
sox -R "$work/voice.wav" -r 44100 -c 2 transcribe4.wav
lyrics=$(printf '%s\n' "${lines[@]}")
ff -i transcribe4.wav -metadata title="Four Lines" -metadata "lyrics-eng=$lyrics" \
   -c:a libmp3lame -b:a 128k -id3v2_version 3 transcribe4.mp3

# Ten seconds of digital silence: no vocal or melodic stretch at all.
sox -R -n -r 44100 -c 2 -b 16 ambient10s.wav trim 0 10

# Twenty seconds of backing without a voice: changing chords, a pulse and noise. Its melodic
# stretches are vocal segments to the analysis, but there are no words in it.
chords=()
for i in 0 1 2 3 4; do
  root=$((196 + 24 * i))
  sox -R -n -r 16000 -c 1 -b 16 "$work/chord$i.wav" synth 4 sine "$root" sine "$((root * 5 / 4))" \
      sine "$((root * 3 / 2))" remix - gain -12 fade 0.05 4 0.3
  chords+=("$work/chord$i.wav")
done
sox -R "${chords[@]}" "$work/chords.wav"
sox -R -n -r 16000 -c 1 -b 16 "$work/pulse.wav" synth 20 square 2 gain -30
sox -R -n -r 16000 -c 1 -b 16 "$work/hiss.wav" synth 20 pinknoise gain -32
sox -R -m "$work/chords.wav" "$work/pulse.wav" "$work/hiss.wav" -r 44100 -c 2 instrumental20s.wav

# The same song, lossless, with the four lines as plain lyrics in a Vorbis comment.
ff -i transcribe4.wav -metadata title="Four Lines" -metadata "LYRICS=$lyrics" -c:a flac transcribe4.flac
