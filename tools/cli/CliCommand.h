#pragma once
// Sub-commands of vistrak-cli register themselves with a static CliCommand,
// one source file each:
//   static vistrak::cli::CliCommand scan{"scan", "scan (--drive|--file|--folder) PATH ...", &RunScan,
//                                        "What the command does and what each option means."};
// "vistrak-cli help COMMAND" and "vistrak-cli COMMAND --help" print the usage line and
// that text; the command itself never sees --help.
#include <map>
#include <string>
#include <vector>

namespace vistrak::cli {

using CommandFn = int (*)(const std::vector<std::string>& args);  // args after the command name

struct CliCommand {
    // draws: the command paints with Qt (fonts, PDF), so the program starts as a
    // GUI application without a screen.
    CliCommand(const char* name, const char* usage, CommandFn fn, const char* help = "", bool draws = false);
};

struct CommandEntry {
    std::string usage;
    CommandFn fn;
    std::string help;  // lines after the usage line of the command's own help
    bool draws = false;
};

std::map<std::string, CommandEntry>& Commands();

}  // namespace vistrak::cli
