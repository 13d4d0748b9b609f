#!/usr/bin/env bash
# Makes one hard song for the lyrics timing: a synthetic singer over a loud band, the lines
# nearly touching, choruses repeated word for word.
#
#   hard-song.bash OUT VOICE PITCH BPM SEED LINES_FILE
#
# VOICE is flite:<voice> or espeak:<voice>; PITCH the shift in cents (sox pitch); LINES_FILE
# holds the sung lines in order, repeats included; a line "~N" is an instrumental break of N
# bars. Writes OUT.mp3 (the lines as plain lyrics in an ID3 USLT frame), OUT.wav (the same
# mix, 44.1 kHz stereo) and OUT.times ("start ms<TAB>text" per sung line, the start being the
# first sample of the line's voice). Pauses between lines are 250 to 700 ms, drawn from SEED.
set -euo pipefail
out=$1 voice=$2 pitch=$3 bpm=$4 seed=$5 lines_file=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
s() { sox -R "$@"; }
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
ms() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }
seconds_ms() { soxi -D "$1" | awk '{ printf "%d", $1 * 1000 }'; }
RANDOM=$seed
beat=$((60000 / bpm))
bar=$((4 * beat))

mapfile -t sung < "$lines_file"
# The voice, line by line: each text synthesised once, its own leading and trailing silence cut.
declare -A clip
n=0
for text in "${sung[@]}"; do
  [[ $text == "~"* ]] && continue
  [ -n "${clip[$text]:-}" ] && continue
  raw="$work/raw$n.wav"
  case $voice in
    flite:*) flite -voice "${voice#flite:}" -t "$text" -o "$raw" ;;
    espeak:*) espeak-ng -v "${voice#espeak:}" -s 150 -w "$raw" "$text" ;;
    *) echo "unknown voice $voice" >&2; exit 1 ;;
  esac
  s "$raw" -c 1 -b 16 "$work/clip$n.wav" gain -4 rate 16000 silence 1 0.005 0.3% reverse silence 1 \
    0.005 0.3% reverse
  clip[$text]="$work/clip$n.wav"
  n=$((n + 1))
done

# Two bars of band before the first line; breaks of whole bars.
cursor=$((2 * bar))
parts=()
: > "$out.times"
lyrics=()
previous_end=0
for text in "${sung[@]}"; do
  if [[ $text == "~"* ]]; then
    cursor=$((cursor + ${text#\~} * bar))
    continue
  fi
  c=${clip[$text]}
  len=$(seconds_ms "$c")
  s "$c" "$work/part${#parts[@]}.wav" pad "$(ms $((cursor - previous_end)))"
  parts+=("$work/part${#parts[@]}.wav")
  printf '%d\t%s\n' "$cursor" "$text" >> "$out.times"
  lyrics+=("$text")
  previous_end=$((cursor + len))
  cursor=$((previous_end + 250 + RANDOM % 451))
done
total=$(((previous_end / bar + 3) * bar))
# Pitch shift and reverb on the whole voice: the reverb's tail runs into the pauses.
s "${parts[@]}" "$work/dry.wav" pad 0 "$(ms $((total - previous_end)))"
s "$work/dry.wav" "$work/voice.wav" pitch "$pitch" reverb 45 50 70 100 0 -3 norm -3 remix 1 1

# The band: bright sawtooth chords a bar each (wider on the left), a kick on every beat and a
# noise-burst hat between the beats, its level close to the voice's.
roots=(220 175 196 147)
chords=()
for ((b = 0; b * bar < total; b++)); do
  r=${roots[$((b % 4))]}
  s -n -r 16000 -c 1 -b 16 "$work/ch$b.wav" synth "$(ms $bar)" sawtooth "$r" sawtooth \
    "$((r * 5 / 4))" sawtooth "$((r * 3 / 2))" sawtooth "$((r * 2))" remix - fade 0.01 "$(ms $bar)" 0.05
  chords+=("$work/ch$b.wav")
done
s "${chords[@]}" "$work/chords-mono.wav" trim 0 "$(ms $total)"
s "$work/chords-mono.wav" -c 2 "$work/chords.wav" norm -6 remix 1v1.0 1v0.55
s -n -r 16000 -c 1 -b 16 "$work/kick.wav" synth 0.16 sine 140-45 fade 0 0.16 0.13 norm -1
s -n -r 16000 -c 1 -b 16 "$work/hat.wav" synth 0.045 whitenoise highpass 5000 fade 0 0.045 0.04 \
  norm -4
half=$((beat / 2))
s "$work/kick.wav" "$work/kick-beat.wav" pad 0 "$(ms $((half - 160)))"
s "$work/hat.wav" "$work/hat-beat.wav" pad 0 "$(ms $((beat - half - 45)))"
s "$work/kick-beat.wav" "$work/hat-beat.wav" "$work/beat.wav"
s "$work/beat.wav" "$work/drums-mono.wav" repeat $((total / beat + 1)) trim 0 "$(ms $total)"
s "$work/drums-mono.wav" -c 2 "$work/drums.wav"
s -m -v 0.62 "$work/voice.wav" -v 0.2 "$work/chords.wav" -v 0.25 "$work/drums.wav" \
  -r 44100 "$out.wav"
plain=$(printf '%s\n' "${lyrics[@]}")
ff -i "$out.wav" -metadata title="$(basename "$out")" -metadata "lyrics-eng=$plain" \
  -c:a libmp3lame -b:a 160k -id3v2_version 3 "$out.mp3"
