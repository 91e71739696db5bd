#pragma once

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QObject;
class TKOBUModelBase;

// Fills aMenu with the text blocks of aBlocks: a block becomes an entry named "mi<i>", a group
// of blocks a submenu "mig<i>" with the group's blocks under aPath as entries "mig<i>j<j>".
// Groups inside a group are not offered. The blocks of the groups are appended to aBlocks, and
// every entry carries its block's index in aBlocks as data, so aOnClick finds the block by
// aBlocks.value(action->data().toInt()). aContext ends the entries' connections.
void FillTextBlockMenu(QMenu *aMenu, QList<TKOBUModelBase *> &aBlocks, const QString &aPath,
                       QObject *aContext, const std::function<void(QAction *)> &aOnClick);
