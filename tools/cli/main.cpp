// vistrak-cli: command-line companion of the viewer.
#include "CliCommand.h"

#include <QCoreApplication>
#include <cstdio>

namespace vistrak::cli {

std::map<std::string, CommandEntry>& Commands()
{
    static std::map<std::string, CommandEntry> commands;
    return commands;
}

CliCommand::CliCommand(const char* name, const char* usage, CommandFn fn)
{
    Commands()[name] = CommandEntry{usage, fn};
}

} // namespace vistrak::cli

static int Usage()
{
    std::fprintf(stderr, "usage: vistrak-cli COMMAND ...\n");
    for (const auto& [name, entry] : vistrak::cli::Commands())
        std::fprintf(stderr, "  vistrak-cli %s\n", entry.usage.c_str());
    return 2;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);  // locale, file and process services of Qt
    if (argc < 2) return Usage();
    auto& commands = vistrak::cli::Commands();
    auto it = commands.find(argv[1]);
    if (it == commands.end()) return Usage();
    std::vector<std::string> args(argv + 2, argv + argc);
    return it->second.fn(args);
}
