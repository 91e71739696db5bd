#pragma once

#include "SyncStore.h"

#include <QString>
#include <QStringList>

// Seed files: every "*.json" of a folder, in name order, is one JSON object whose
// members are sections ("users", "projects", "prepared", "versions", "templates",
// "catalogues", "valueObjects", "settings", "officials", "banks"); data/demo/README.md
// describes them. Users, projects and saved shows that exist already are kept (so a
// restart with the same seed loses nothing); reference data is replaced.
namespace SyncSeed {

// Returns false with aError naming the file and the entry at fault; what was read
// before the fault stays imported. aLog receives one line per file.
bool ImportFolder(TSyncStore &aStore, const QString &aFolder, QString *aError,
                  QStringList *aLog = nullptr);

} // namespace SyncSeed
