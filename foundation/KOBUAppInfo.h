#pragma once

#include <QString>

// The program version "major.minor.release.build" (from the build's project version).
QString KOBUProgramVersion();

// The local application-data folder under which the program keeps its "KOBU" folder.
// The environment variable KOBU_APPDATA overrides the platform's folder (tests use a
// temporary folder through it).
QString KOBULocalAppDataFolder();
