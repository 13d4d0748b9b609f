# Ten tagged tracks for the screenshot of the whole window: a playlist that looks like music,
# each a different chord of sine tones, twenty seconds long. Runs inside the fixtures folder.
set -euo pipefail
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
mkdir -p screenshot
titles=("Vespers in Ash" "The Raven's Hymn" "Lanterns of the Crypt" "Cathedral of Thorns"
        "Moonlit Reliquary" "Requiem for Embers" "Nave of Shadows" "Crimson Litany"
        "Bells Beneath the Frost" "Last Candle")
artists=("Noctyr Choir" "Ardent Veil" "Noctyr Choir" "Grave Lanterns" "Ardent Veil"
         "Grave Lanterns" "Noctyr Choir" "Ardent Veil" "Grave Lanterns" "Noctyr Choir")
for i in "${!titles[@]}"; do
  n=$((i + 1))
  root=$((160 + 20 * i))
  ff -f lavfi -i "sine=frequency=${root}:duration=20:sample_rate=44100" \
     -f lavfi -i "sine=frequency=$((root * 3 / 2)):duration=20:sample_rate=44100" \
     -filter_complex "[0][1]amix=inputs=2,volume=0.6" -ac 2 \
     -metadata title="${titles[$i]}" -metadata artist="${artists[$i]}" \
     -metadata album="Hymns for the Noctyr" -metadata track="$n" \
     -c:a libmp3lame -b:a 96k -id3v2_version 3 "$(printf 'screenshot/%02d.mp3' "$n")"
done
