#pragma once
// Where the program's own files live and whether the settings can be written. This
// is the one place that decides it.
//
// Portable: when the program's folder holds an "env" entry, or has none and may
// make one (the folder is writable and is not an installed layout, that is a bin/
// folder beside share/vistrak/), everything is beside the executable as it always
// was: env/conf.ini, DebugFile.txt, temp/, images/ and env/ffmpeg. An env entry
// that cannot be written is reported as a settings problem, as before.
//
// Installed: otherwise the files are the user's: the settings in
// $XDG_CONFIG_HOME/vistrak/, the diagnostic log and the trace folder temp/ in
// $XDG_CACHE_HOME/vistrak/, extracted images in the pictures folder's Vistrak/,
// and the ffmpeg tool is the one on the PATH.
//
// The map page, its marker and leaflet/ are read beside the executable when they
// are there, else from the installed data folder ../share/vistrak/.
#include <QString>

namespace vistrak {

struct TProgramFolders {
    bool portable = true;
    QString settingsFolder;  // with a trailing "/"
    QString settingsFile;    // settingsFolder + "conf.ini"
    QString workFolder;      // the log (DebugFile.txt) and trace folder (temp/); trailing "/"
    QString logFile;         // workFolder + "DebugFile.txt"
    QString traceFolder;     // workFolder + "temp/"
    QString imagesFolder;    // extracted images, with a trailing "/"
    QString toolFolder;      // looked in first for the ffmpeg tool; empty: PATH only
    QString dataFolder;      // map.html, gmap_ufo.png and leaflet/, with a trailing "/"
};

// The folders for the program in exePath (with its trailing "/"). Reads the disk
// to decide, never writes.
TProgramFolders ProgramFolders(const QString& exePath);

// Makes the work and trace folders when they are missing (the trace folder one
// level for a portable copy, as always; the user's folders with their parents).
// Failures are not reported: the writes that need them fail quietly later.
void PrepareWorkFolders(const QString& exePath);

struct TSettingsFolder {
    QString folder;         // with a trailing "/"
    QString file;           // folder + "conf.ini"
    bool created = false;   // the folder was missing and has been made now
    bool writable = false;  // the folder exists and the settings file can be written
};

// Finds the settings folder of the program in exePath (with its trailing "/");
// makes it when it is missing (a portable env/ one level, when the program folder
// is writable; the user's folder with its parents).
TSettingsFolder PrepareSettingsFolder(const QString& exePath);

// The settings file's path, without writing to the disk.
QString SettingsFilePath(const QString& exePath);

}  // namespace vistrak
