#include "CommandLine.h"

#include "Version.h"

#include <cstdio>

namespace vistrak {

namespace {

// Options QApplication takes itself; the first group takes a value.
const QStringList kQtWithValue = {
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",  "-qmljsdebugger",
    "-style",           "-stylesheet",         "-session",       "-display", "-geometry",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-title",   "-name"};
const QStringList kQtAlone = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};

}  // namespace

TCommandLine ParseCommandLine(const QStringList& args)
{
    TCommandLine line;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--")) break;  // what follows is a path
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            line.action = TCommandLine::Action::Help;
            return line;
        }
        if (a == QLatin1String("--version") || a == QLatin1String("-V")) {
            line.action = TCommandLine::Action::Version;
            return line;
        }
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) continue;
        // Qt accepts its options with one or two dashes and "-option=value".
        QString name = a.startsWith(QLatin1String("--")) ? a.mid(1) : a;
        name = name.section(QLatin1Char('='), 0, 0);
        if (kQtWithValue.contains(name)) {
            if (!a.contains(QLatin1Char('='))) ++i;
            continue;
        }
        if (kQtAlone.contains(name)) continue;
        if (line.action == TCommandLine::Action::Run) {
            line.action = TCommandLine::Action::Unknown;
            line.unknown = a;
        }
    }
    return line;
}

QString UsageText()
{
    return QStringLiteral("Usage: vistrak [OPTION]... [PATH]\n"
                          "Plays the front and rear recordings of a dash camera, with speed, position and\n"
                          "G-sensor readings. PATH (a card drive, a folder or a recording) is opened as the\n"
                          "source; when a copy of the viewer is already running, it opens PATH instead.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "  -V, --version  show the version and exit\n"
                          "\n"
                          "Qt's own options (-platform NAME, -style NAME, ...) are accepted as well.\n");
}

QString VersionText() { return QStringLiteral("vistrak " VISTRAK_VERSION "\n"); }

int AnswerCommandLine(const TCommandLine& line)
{
    switch (line.action) {
    case TCommandLine::Action::Run: return -1;
    case TCommandLine::Action::Help: std::fputs(UsageText().toLocal8Bit().constData(), stdout); return 0;
    case TCommandLine::Action::Version: std::fputs(VersionText().toLocal8Bit().constData(), stdout); return 0;
    case TCommandLine::Action::Unknown:
        std::fprintf(stderr, "vistrak: unknown option '%s'\n", line.unknown.toLocal8Bit().constData());
        std::fputs(UsageText().toLocal8Bit().constData(), stderr);
        return 2;
    }
    return -1;
}

}  // namespace vistrak
