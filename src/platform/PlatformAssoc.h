#pragma once
// The label-file association of the desktop, per user: a MIME type for
// ".mpt" files in $XDG_DATA_HOME/mime, a desktop entry that opens them with
// the program in $XDG_DATA_HOME/applications, and the entry as the type's
// default application in $XDG_CONFIG_HOME/mimeapps.list.

#include <QString>

namespace plat {

// The MIME type of label files.
inline constexpr char kLabelMimeType[] = "application/x-talvane-label";
// The desktop entry's file name.
inline constexpr char kLabelDesktopEntry[] = "talvane_file.desktop";

// Writes the type, the entry (Exec quoting the executable, "%f") and the
// default, replacing whatever an earlier association wrote, and refreshes the
// desktop's caches. Failures raise ERegistryError.
void AssociateLabelFiles(const QString &executable);
// Removes all three and refreshes the caches.
void RemoveLabelFileAssociation();

// The folders used ($XDG_DATA_HOME, $XDG_CONFIG_HOME or their defaults).
QString XdgDataHome();
QString XdgConfigHome();

} // namespace plat
