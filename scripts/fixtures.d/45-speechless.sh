# Twelve-second instrumentals without a word in them, and the same backings under synthetic
# voices: the transcription must hear nothing in the first and keep the words of the second.
# speechless-<backing>.flac, spoken-<voice>-<backing>.flac and speechless-tone-video.mp4.
# Runs inside the fixtures folder.
set -euo pipefail
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
s() { sox -R "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
d=12
mono="-r 16000 -c 1 -b 16"

# Backings, 16 kHz mono.
# Major triads of sines, a new chord every 4 s.
parts=()
for i in 0 1 2; do
  r=$((196 + 24 * i))
  s -n $mono "$work/c$i.wav" synth 4 sine $r sine $((r * 5 / 4)) sine $((r * 3 / 2)) remix - \
    gain -8 fade 0.05 4 0.3
  parts+=("$work/c$i.wav")
done
s "${parts[@]}" "$work/chords.wav"
s -n $mono "$work/hiss.wav" synth $d pinknoise gain -18
s -m "$work/chords.wav" "$work/hiss.wav" "$work/chords-noise.wav"
# Organ-like chords: squares and a sawtooth with a tremolo.
parts=()
for i in 0 1 2; do
  r=$((131 + 20 * i))
  s -n $mono "$work/o$i.wav" synth 4 square $r square $((r * 5 / 4)) sawtooth $((r * 3 / 2)) \
    sine $((r * 2)) remix - gain -16 tremolo 6 40 fade 0.1 4 0.2
  parts+=("$work/o$i.wav")
done
s "${parts[@]}" "$work/organ.wav"
s -n $mono "$work/tone.wav" synth $d sine 440 gain -6
s -n $mono "$work/pulses.wav" synth $d square 2 gain -10
s -n $mono "$work/clicks.wav" synth $d square 8 gain -20 highpass 2000
s -n $mono "$work/noise-pink.wav" synth $d pinknoise gain -10
s -n $mono "$work/noise-white.wav" synth $d whitenoise gain -14
s -n $mono "$work/noise-brown.wav" synth $d brownnoise gain -6
s -n $mono "$work/sweep-up.wav" synth $d sine 100:4000 gain -8
s -n $mono "$work/sweep-down.wav" synth $d sine 3000-200 gain -8
# A hummed tune: a voice-like pitch with vibrato, two seconds a note, no words.
parts=()
n=0
for f in 262 294 330 349 392 440; do
  s -n $mono "$work/m$n.wav" synth 2 sine $f sine $((f * 2)) sine $((f * 3)) remix - gain -10 \
    tremolo 5.5 20 fade 0.08 2 0.2
  parts+=("$work/m$n.wav")
  n=$((n + 1))
done
s "${parts[@]}" "$work/hum.wav"
# A plucked arpeggio, two notes a second.
parts=()
for f in 220 277 330 440 330 277; do
  for k in 1 2 3 4; do
    s -n $mono "$work/p$k-$f.wav" synth 0.5 pluck $f gain -6
    parts+=("$work/p$k-$f.wav")
  done
done
s "${parts[@]}" "$work/pluck.wav"

backings=(chords chords-noise organ tone pulses clicks noise-pink noise-white noise-brown sweep-up
  sweep-down hum pluck)
for b in "${backings[@]}"; do
  s "$work/$b.wav" -r 44100 -c 2 "$work/out.wav" trim 0 $d
  ff -i "$work/out.wav" -c:a flac "speechless-$b.flac"
done

# A test card with its 1 kHz tone, as a video.
ff -f lavfi -i "testsrc=size=320x240:rate=25:duration=$d" \
   -f lavfi -i "sine=frequency=1000:duration=$d:sample_rate=44100" \
   -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac speechless-tone-video.mp4

# Voices from 1.5 s on, over backings from above. spoken.txt lists file and words.
raven="The raven sat upon the chamber door. Dark wings were folded in the cold night."
river="I walked alone along the river in the rain, and every light was burning low."
voice() { # name backing text synthesiser-and-arguments...
  local name=$1 backing=$2 text=$3
  shift 3
  if [ "$1" = flite ]; then
    shift
    flite "$@" -t "$text" -o "$work/v.wav"
  else
    shift
    espeak-ng "$@" -w "$work/v.wav" "$text"
  fi
  s "$work/v.wav" $mono "$work/v16.wav"
  s "$work/v16.wav" "$work/vp.wav" pad 1.5 gain -2
  s -m "$work/vp.wav" "$work/$backing.wav" "$work/mix.wav" trim 0 $d
  s "$work/mix.wav" -r 44100 -c 2 "$work/out.wav"
  ff -i "$work/out.wav" -c:a flac "spoken-$name-$backing.flac"
  printf '%s\t%s\n' "spoken-$name-$backing.flac" "$text" >> spoken.txt
}
: > spoken.txt
voice slt chords "$raven" flite -voice slt
voice rms organ "$river" flite -voice rms
voice espeak chords-noise "$raven" espeak -v en-us
voice awb pulses "$river" flite -voice awb
voice kal noise-pink "$raven" flite -voice kal
voice espeak-slow hum "$river" espeak -v en -s 110 -p 70
voice slt-slow clicks "$river" flite -voice slt --setf duration_stretch=1.6
voice espeak-gb organ "$raven" espeak -v en-gb -s 150
