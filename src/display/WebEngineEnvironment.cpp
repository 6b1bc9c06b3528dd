/*
 * Sets one environment variable and one Qt application attribute, each behind its own guard, so a
 * repeated call changes nothing further.
 */
#include "WebEngineEnvironment.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <unistd.h>

namespace vistrak {

bool RunningAsRoot() { return geteuid() == 0; }

void PrepareWebEngineEnvironment()
{
    if (RunningAsRoot() && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace vistrak
