/*
 * Turns the argument list into one CommandLine value in two passes: one looks up each known switch
 * by exact match, the other collects what is left as files. The result is plain data that main
 * branches on, and selfTest() later reduces its test flags to a single choice.
 */
#include "app/CommandLine.h"

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine cl;
    const auto has = [&](const char *name) { return arguments.contains(QLatin1String(name)); };
    cl.help = has("--help") || has("-h");
    cl.version = has("--version");
    cl.pureStt = has("--pure-stt");
    cl.smokeTest = has("--smoke-test");
    cl.compact = has("--compact");
    cl.fullscreenSmoke = has("--fullscreen-smoke");
    cl.monitorTest = has("--monitor-test");
    cl.youtubeTitleTest = has("--youtube-title-test");
    cl.transitionTest = has("--transition-test");
    cl.videoTest = has("--video-test");
    cl.subtitleDialogTest = has("--subtitle-dialog-test");
    cl.videoFullscreenTest = has("--video-fullscreen-test");

    // Both values must follow the switch, so "noctyr --transcribe-test a b" passes with c = 1 and
    // 3 < 4, while leaving out b clears nothing and sets nothing.
    const qsizetype c = arguments.indexOf(QStringLiteral("--transcribe-test"));
    if (c >= 0 && c + 2 < arguments.size()) {
        cl.transcribeTest = true;
        cl.transcribeIn = arguments.at(c + 1);
        cl.transcribeOut = arguments.at(c + 2);
    }

    // Index 0 is the program name. IN and OUT of --transcribe-test land in files too, but main
    // returns from that mode before it reads them.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg.startsWith(QLatin1String("--")) || arg == QLatin1String("-h"))
            continue;
        cl.files.append(arg);
    }
    return cl;
}

CommandLine::SelfTest CommandLine::selfTest() const
{
    // Three tests count only together with --smoke-test, so they are checked before the bare
    // switch, which would otherwise hide them. --video-test works alone and also wins over a plain
    // --smoke-test.
    if (smokeTest && monitorTest)
        return SelfTest::Monitor;
    if (smokeTest && youtubeTitleTest)
        return SelfTest::YouTubeTitle;
    if (smokeTest && transitionTest)
        return SelfTest::Transition;
    if (videoTest)
        return SelfTest::Video;
    if (smokeTest)
        return SelfTest::Smoke;
    return SelfTest::None;
}

QString CommandLine::usage()
{
    return QStringLiteral(
        "Usage: noctyr [OPTION]... [FILE|URL]...\n"
        "Play local audio and video files, folders' media, M3U lists and HTTP(S) streams.\n"
        "\n"
        "Files and URLs given are added to the playlist; the first one starts playing.\n"
        "\n"
        "Options:\n"
        "  --transcribe-test IN OUT  write timed lyrics (LRC) for the media file IN into OUT\n"
        "                            without opening a window; exit 0 when written, 2 when no\n"
        "                            timed lyrics could be made, 3 when OUT is not writable\n"
        "  --pure-stt                with --transcribe-test: ignore lyrics embedded in IN\n"
        "  --smoke-test              run the interface self-test with a session of its own\n"
        "  --fullscreen-smoke        start full screen\n"
        "  --help                    show this help and exit\n"
        "  --version                 show the version and exit\n");
}
