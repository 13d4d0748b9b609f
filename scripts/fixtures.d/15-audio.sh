# Signals for the audio tap, the equalizer and the CPU benchmarks. Runs inside the fixtures folder.
set -euo pipefail
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# A full-scale 1 kHz sine on both channels (peak 32767 in 16 bits), 8 s: the spectrum tests
# need a known level and enough length to pause and seek inside it.
ff -f lavfi -i "aevalsrc=0.99997*sin(2*PI*1000*t)|0.99997*sin(2*PI*1000*t):s=44100:d=8" \
   -c:a pcm_s16le tone1k-fullscale.wav

# Stereo white noise at a quarter of full scale, 6 s: flat energy in every band, with 12 dB of
# headroom so that a +6 dB equalizer boost does not clip.
ff -f lavfi -i "anoisesrc=color=white:amplitude=0.25:seed=4242:sample_rate=44100:duration=6" \
   -ac 2 -c:a pcm_s16le noise6s.wav

# Silence, 4 s.
ff -f lavfi -i "anullsrc=channel_layout=stereo:sample_rate=44100" -t 4 -c:a pcm_s16le silence4s.wav

# The 60 s stereo 44.1 kHz MP3 the CPU benchmarks play: pink noise under a slow sweep, so the
# analyzers have something moving to draw.
ff -f lavfi -i "anoisesrc=color=pink:amplitude=0.2:seed=7:sample_rate=44100:duration=60" \
   -f lavfi -i "aevalsrc=0.3*sin(2*PI*(100*t+40*t*t)):s=44100:d=60" \
   -filter_complex "[0][1]amix=inputs=2:normalize=0,aformat=channel_layouts=stereo" \
   -c:a libmp3lame -b:a 192k -metadata title="Bench Sixty" bench60s.mp3

# Two seconds of silence, then three of the full-scale 1 kHz tone: shows whether the bands
# are in step with what is heard.
ff -f lavfi -i "aevalsrc=if(gte(t\,2)\,0.99997*sin(2*PI*1000*t)\,0)|if(gte(t\,2)\,0.99997*sin(2*PI*1000*t)\,0):s=44100:d=5" \
   -c:a pcm_s16le silence-then-tone.wav

# A 4 s video whose sound (the full-scale 1 kHz tone) stops after 2 s: the picture goes on
# without fresh audio, and the bands must not freeze on the last tone.
ff -f lavfi -i "testsrc=size=320x240:rate=25:duration=4" \
   -f lavfi -i "aevalsrc=0.99997*sin(2*PI*1000*t)|0.99997*sin(2*PI*1000*t):s=44100:d=2" \
   -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a flac audio-stops-early.mkv
