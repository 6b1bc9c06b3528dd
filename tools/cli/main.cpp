// vistrak-cli: command-line companion of the viewer. Help and version in the manner
// of Linux tools: asked-for help goes to stdout with exit code 0; a missing or unknown
// command or option prints the usage to stderr with exit code 2.
#include "CliCommand.h"
#include "Version.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vistrak::cli {

std::map<std::string, CommandEntry>& Commands()
{
    static std::map<std::string, CommandEntry> commands;
    return commands;
}

CliCommand::CliCommand(const char* name, const char* usage, CommandFn fn, const char* help, bool draws)
{
    Commands()[name] = CommandEntry{usage, fn, help, draws};
}

}  // namespace vistrak::cli

namespace {

bool IsHelp(const char* a) { return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0; }

void PrintUsage(FILE* out)
{
    std::fprintf(out, "Usage: vistrak-cli COMMAND [ARGUMENT]...\n"
                      "       vistrak-cli help [COMMAND]\n"
                      "Command-line companion of the Vistrak viewer.\n\nCommands:\n");
    for (const auto& [name, entry] : vistrak::cli::Commands())
        std::fprintf(out, "  vistrak-cli %s\n", entry.usage.c_str());
    std::fprintf(out, "\nOptions:\n"
                      "  -h, --help     show this help and exit\n"
                      "  -V, --version  show the version and exit\n"
                      "\n\"vistrak-cli help COMMAND\" or \"vistrak-cli COMMAND --help\" shows a command's help.\n");
}

int Usage(const char* problem)
{
    std::fprintf(stderr, "vistrak-cli: %s\n", problem);
    PrintUsage(stderr);
    return 2;
}

int CommandHelp(const std::string& name)
{
    const auto& commands = vistrak::cli::Commands();
    const auto it = commands.find(name);
    if (it == commands.end()) return Usage(("unknown command '" + name + "'").c_str());
    std::printf("Usage: vistrak-cli %s\n", it->second.usage.c_str());
    if (!it->second.help.empty()) std::printf("\n%s\n", it->second.help.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Locale, file and process services of Qt; a command that draws gets Qt's
    // fonts too, through a GUI application on the screenless platform unless
    // another one is asked for.
    const auto drawing = argc > 1 ? vistrak::cli::Commands().find(argv[1]) : vistrak::cli::Commands().end();
    std::unique_ptr<QCoreApplication> app;
    if (drawing != vistrak::cli::Commands().end() && drawing->second.draws) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (argc < 2) return Usage("missing command");
    const std::string first = argv[1];
    if (IsHelp(argv[1]) || first == "help") {
        if (first == "help" && argc > 2) return CommandHelp(argv[2]);
        PrintUsage(stdout);
        return 0;
    }
    if (first == "--version" || first == "-V") {
        std::printf("vistrak-cli %s\n", VISTRAK_VERSION);
        return 0;
    }
    auto& commands = vistrak::cli::Commands();
    auto it = commands.find(first);
    if (it == commands.end()) {
        if (!first.empty() && first[0] == '-') return Usage(("unknown option '" + first + "'").c_str());
        return Usage(("unknown command '" + first + "'").c_str());
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& a : args)
        if (IsHelp(a.c_str())) return CommandHelp(first);
    return it->second.fn(args);
}
