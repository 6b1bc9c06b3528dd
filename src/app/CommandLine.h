#pragma once
// The viewer's own options (--help, --version) in the manner of Linux tools: help
// and version go to stdout with exit code 0; an unknown option prints the usage to
// stderr and ends with exit code 2. Qt's own options (-platform NAME, ...) pass.
#include <QString>
#include <QStringList>

namespace vistrak {

struct TCommandLine {
    enum class Action { Run, Help, Version, Unknown };
    Action action = Action::Run;
    QString unknown;  // the first option that is not known
};

TCommandLine ParseCommandLine(const QStringList& args);  // args without the program name

QString UsageText();
QString VersionText();

// Prints what the action asks for; returns the exit code, or -1 when the program runs.
int AnswerCommandLine(const TCommandLine& line);

}  // namespace vistrak
