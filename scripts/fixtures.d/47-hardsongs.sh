# A short hard song for the lyrics timing: a verse and the chorus twice, word for word, lines
# 250-700 ms apart, flite's slt voice three semitones up with reverb, over a band close to the
# voice's level; the lyrics in its USLT frame. hardsong.mp3/.wav and hardsong.times (line starts
# at the voice's first sample). Runs inside the fixtures folder.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
sung=$(mktemp)
trap 'rm -f "$sung"' EXIT
cat > "$sung" <<'LINES'
The raven sat upon the chamber door
Dark wings were folded in the cold night
A lantern burned beside the silent grave
The bells are ringing for the lost souls
Her candle fades before the break of day
The bells are ringing for the lost souls
Her candle fades before the break of day
LINES
bash "$here/lib/hard-song.bash" hardsong flite:slt 300 120 5 "$sung"
