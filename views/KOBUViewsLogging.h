#pragma once

#include <QLoggingCategory>

// The logging categories of kobu_views, declared here only.
// kobu.views: the controller and the frames
Q_DECLARE_LOGGING_CATEGORY(lcViews)
// kobu.login: the login view and its thread
Q_DECLARE_LOGGING_CATEGORY(lcLogin)
// kobu.credentials: the credential store
Q_DECLARE_LOGGING_CATEGORY(lcCredentials)
// kobu.views.project: the project view
Q_DECLARE_LOGGING_CATEGORY(lcProjectView)
// kobu.update: the update check and download of the login view
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
