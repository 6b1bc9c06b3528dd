#pragma once
// Sub-commands of vistrak-cli register themselves with a static CliCommand,
// one source file each:
//   static vistrak::cli::CliCommand scan{"scan", "scan (--drive|--file|--folder) PATH ...", &RunScan};
#include <map>
#include <string>
#include <vector>

namespace vistrak::cli {

using CommandFn = int (*)(const std::vector<std::string>& args);  // args after the command name

struct CliCommand {
    CliCommand(const char* name, const char* usage, CommandFn fn);
};

struct CommandEntry {
    std::string usage;
    CommandFn fn;
};

std::map<std::string, CommandEntry>& Commands();

} // namespace vistrak::cli
