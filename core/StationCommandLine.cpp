#include "core/StationCommandLine.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

namespace gp::core {

namespace {

// The options QGuiApplication and QApplication take out of the command line themselves (on X11 and Wayland),
// with whether they take a value.
constexpr std::pair<const char*, bool> kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"display", true},         {"geometry", true},
    {"style", true},           {"stylesheet", true},
    {"qmljsdebugger", true},   {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},         {"sync", false},
};

} // namespace

std::optional<int> readStationCommandLine(int argc, const char* const* argv, const char* program, const char* help)
{
    QCommandLineParser parser;
    // Qt's options are written with one dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    for (const auto& [name, takesValue] : kQtOptions)
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(name), QString(), takesValue ? QStringLiteral("value") : QString()));
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const bool parsed = parser.parse(words);
    if (parsed && parser.isSet(helpOption)) {
        std::fputs(help, stdout);
        return 0;
    }
    if (parsed && parser.isSet(versionOption)) {
        std::printf("%s %s\n", program, GATEPASS_VERSION);
        return 0;
    }
    QString error;
    if (!parsed)
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst());
    if (error.isEmpty())
        return std::nullopt;
    std::fprintf(stderr, "%s: %s\nUsage: %s [--help] [--version]\n", program, error.toLocal8Bit().constData(), program);
    return 2;
}

} // namespace gp::core
