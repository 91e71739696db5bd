#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// The main program of a fuzz target's replay: runs the target's entry point
// (LLVMFuzzerTestOneInput, linked in) over every file of the corpus folders or files
// named on the command line, each with a fixed set of mutations: every truncation and
// single-byte changes at every position. With "--write-seeds <folder>" it writes the
// seed corpus that `aSeeds` makes instead. Returns the program's exit code.
using TKOBUFuzzSeeds = std::function<QList<QPair<QString, QByteArray>>()>;
int KOBUFuzzReplayMain(int argc, char *argv[], const TKOBUFuzzSeeds &aSeeds);
