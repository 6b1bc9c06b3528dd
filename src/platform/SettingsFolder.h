#pragma once
// Where the settings live and whether they can be written. The program is
// portable: its settings folder is "env/" beside the executable. This is the one
// place that decides it, so that another layout (a per-user folder for an
// installed copy) changes only this function.
#include <QString>

namespace vistrak {

struct TSettingsFolder {
    QString folder;        // with a trailing "/"
    QString file;          // folder + "conf.ini"
    bool created = false;  // the folder was missing and has been made now
    bool writable = false; // the folder exists and the settings file can be written
};

// Finds the settings folder of the program in exePath (with its trailing "/");
// makes it (one level) when it is missing and the program folder is writable.
TSettingsFolder PrepareSettingsFolder(const QString& exePath);

// The settings file's path, without touching the disk.
QString SettingsFilePath(const QString& exePath);

} // namespace vistrak
