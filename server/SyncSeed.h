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

// Imports a folder in one transaction. Returns false with aError naming the file and
// the entry at fault; nothing of the folder is imported then. aLog receives one line
// per file and section.
bool ImportFolder(TSyncStore &aStore, const QString &aFolder, QString *aError,
                  QStringList *aLog = nullptr);

} // namespace SyncSeed
