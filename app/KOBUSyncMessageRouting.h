#pragma once

// Lets the sync client's messages (connection errors, a wrong date) appear as message
// dialogs. A call from a worker thread waits while the GUI thread shows the dialog.
void RouteSyncMessagesToDialogs();

// Lets the modules' messages and questions (opening a show) appear as the message and
// alert dialogs, from any thread in the same way.
void RouteModuleMessagesToDialogs();
