#pragma once

#include "KOBUService.h"

#include <QString>

#include <functional>

// Where the modules' messages and questions go. The program start routes them to the
// message dialogs (which hand a call from a worker thread over to the GUI thread);
// tests install a recorder. Without a route the text goes to the log and a question
// answers 2 (cancel).
struct TKOBUModuleMessageRoute
{
    // Returns 1 (OK) or 2 (cancel).
    std::function<int(const QString &aText, bool aWithCancel, const QString &aCaption,
                      bool aIgnoreKeys)>
        Message;
    std::function<void(const QString &aText, const QString &aCaption)> Alert;
};

namespace KOBUModuleMessages {

// The replaceable route (any thread); none installed means the log.
using Service = TKOBUService<const TKOBUModuleMessageRoute, TKOBUServiceThreads::AnyThread>;

// A route for Service::Set or Service::TScoped.
std::shared_ptr<const TKOBUModuleMessageRoute> Route(TKOBUModuleMessageRoute aRoute);

// A message or question from any thread (the route is called outside any lock, so it may
// block); 1 for OK, 2 for cancel.
int Message(const QString &aText, bool aWithCancel = false, const QString &aCaption = {},
            bool aIgnoreKeys = false);
// A warning from any thread.
void Alert(const QString &aText, const QString &aCaption = {});

} // namespace KOBUModuleMessages
