# Media whose headers lie about their length. Runs inside the fixtures folder.
set -euo pipefail
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# A 2 s tone in an MP3 whose Xing frame count claims 10 hours (1378125 frames of 1152
# samples at 44.1 kHz): the engine reports a length of 10:28:53 for it. Without an ID3 tag
# the first frame starts at byte 0 and the Xing tag follows its 32 bytes of side information.
ff -f lavfi -i "sine=frequency=440:duration=2:sample_rate=44100" -ac 2 \
   -c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 1 lying-length.mp3
at=$(grep -obUaE "Xing|Info" lying-length.mp3 | head -1 | cut -d: -f1)
[ -n "$at" ]
printf 'Xing' | dd of=lying-length.mp3 bs=1 seek="$at" conv=notrunc status=none
printf '\x00\x15\x07\x4d' | dd of=lying-length.mp3 bs=1 seek=$((at + 8)) conv=notrunc status=none
