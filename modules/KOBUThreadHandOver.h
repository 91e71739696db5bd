#pragma once

class QObject;
class QThread;
class TKOBUModuleBase;

// Hands what a worker built over to the thread that will use it. Only objects the
// calling thread owns move; objects of other threads are walked but stay.
namespace KOBUThreadHandOver {

// Moves to aTarget every object of the calling thread reachable from aModule: the module,
// its sub modules and competition modules, and the models in their Models with
// everything reachable from those (see HandOverObject).
void HandOverModule(TKOBUModuleBase *aModule, QThread *aTarget);
// Moves to aTarget every object of the calling thread reachable from aObject: the object,
// its QObject children, a model's submodels, a list's items, and the objects its object
// properties already hold (a property whose reading would create its object is skipped).
// An object whose parent stays on another thread cannot move: it is logged.
void HandOverObject(QObject *aObject, QThread *aTarget);

} // namespace KOBUThreadHandOver
