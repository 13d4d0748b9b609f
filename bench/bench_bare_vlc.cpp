// The bare engine: a minimal libVLC program that plays a file with the paced null audio output
// and nothing else, for comparison with the player (bench_cpu runs it as a child). It prints its
// own CPU share playing and paused and its resident memory, measured like bench_cpu measures
// the player. Run: build/bench/bench_bare_vlc FILE [PLAY_SECONDS] [PAUSE_SECONDS]
#include "CpuMeter.h"

#include <vlc/vlc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

void sleepSeconds(double s)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

constexpr double kWarmUpSeconds = 2.0;

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [PLAY_SECONDS] [PAUSE_SECONDS]\n", argv[0]);
        return 2;
    }
    const double playSeconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    const double pauseSeconds = argc > 3 ? std::atof(argv[3]) : 10.0;

    const char *args[] = { "--aout=adummy", "--quiet", "--no-video-title-show" };
    libvlc_instance_t *instance = libvlc_new(3, args);
    if (!instance)
        return 1;
    libvlc_media_player_t *player = libvlc_media_player_new(instance);
    libvlc_media_t *media = libvlc_media_new_path(instance, argv[1]);
    if (!player || !media)
        return 1;
    libvlc_media_player_set_media(player, media);
    libvlc_media_release(media);
    libvlc_media_player_play(player);
    sleepSeconds(kWarmUpSeconds);
    if (libvlc_media_player_get_state(player) != libvlc_Playing) {
        std::fprintf(stderr, "not playing\n");
        return 1;
    }

    bench::CpuMeter meter;
    meter.start();
    sleepSeconds(playSeconds);
    const double playing = meter.sharePercent();
    const double rss = bench::residentMiB();

    libvlc_media_player_set_pause(player, 1);
    sleepSeconds(1.0);
    meter.start();
    sleepSeconds(pauseSeconds);
    const double paused = meter.sharePercent();

    std::printf("bare libVLC playing: %.2f %% of one core\n", playing);
    std::printf("bare libVLC paused: %.2f %% of one core\n", paused);
    std::printf("bare libVLC resident: %.1f MiB\n", rss);
    std::fflush(stdout);
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(instance);
    return 0;
}
