#pragma once
// What the embedded web engine needs from the process before QApplication exists.

namespace vistrak {

// Call at program start, before the QApplication is made: turns the web
// engine's sandbox off when (and only when) the program runs as root, where
// the engine refuses to start with it, and shares OpenGL contexts as the engine
// asks. An explicit QTWEBENGINE_DISABLE_SANDBOX in the environment is left as is.
void PrepareWebEngineEnvironment();

// True when the process runs as root.
bool RunningAsRoot();

}  // namespace vistrak
