#pragma once
// Where the program keeps its files. Files the program writes ("Setting.ini",
// "Paper.ini", "Log/", "data.db3", "vosk.db3") live in one writable data
// folder: beside the executable when that is writable, else
// $XDG_DATA_HOME/barlabel/. Read-only resources ("Language/", shipped
// defaults) are looked up in the data folder first, then beside the executable.

#include <QString>

namespace plat {

QString ProgramName();
QString ExecutableFolder();

// The writable data folder, with a trailing "/"; created when missing.
QString DataFolder();
// Tests point the data folder somewhere of their own; an empty text resets it.
void SetDataFolder(const QString &folder);

// A file in the data folder.
QString DataPath(const QString &relative);

// A read-only resource: the data folder's copy when present, else the one
// beside the executable (the data folder's path when neither exists).
QString FindResource(const QString &relative);

// Replaces a file's content atomically (temporary file, then rename): a
// failure raises EFOpenError and leaves the old content in place.
void WriteFileAtomic(const QString &fileName, const QByteArray &content);

} // namespace plat
