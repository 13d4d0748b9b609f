#pragma once

#include <QStringList>

// What the command line asks for. Switches are whole, case-sensitive arguments anywhere on
// the line; everything after the program name that does not begin with "--" is a file or URL.
struct CommandLine
{
    bool help = false;
    bool version = false;

    bool transcribeTest = false; // "--transcribe-test IN OUT", only when both values follow
    QString transcribeIn;
    QString transcribeOut;
    bool pureStt = false;

    bool smokeTest = false;
    bool compact = false;
    bool fullscreenSmoke = false;
    bool monitorTest = false;
    bool youtubeTitleTest = false;
    bool transitionTest = false;
    bool videoTest = false;
    bool subtitleDialogTest = false;
    bool videoFullscreenTest = false;

    QStringList files;

    enum class SelfTest { None, Monitor, YouTubeTitle, Transition, Video, Smoke };
    // The one self-test timer to arm, by precedence.
    SelfTest selfTest() const;

    static CommandLine parse(const QStringList &arguments);
    static QString usage();
};
