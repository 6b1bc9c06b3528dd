#include "ToolRun.h"

#include <QProcess>

namespace vistrak::test {

ToolRun RunTool(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString Cli() { return QString(VISTRAK_BIN_DIR) + "/vistrak-cli"; }

}  // namespace vistrak::test
