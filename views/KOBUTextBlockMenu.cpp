/*
 * Fills a menu with text blocks, putting those of a group into a submenu. An entry's data is its
 * block's index in aBlocks, and blocks from groups are appended there, so the caller must keep the
 * list unchanged while the menu is in use.
 */
#include "KOBUTextBlockMenu.h"

#include "KOBUModelText.h"

#include <QAction>
#include <QMenu>

void FillTextBlockMenu(QMenu *aMenu, QList<TKOBUModelBase *> &aBlocks, const QString &aPath,
                       QObject *aContext, const std::function<void(QAction *)> &aOnClick)
{
    const auto addEntry = [aContext, &aOnClick](QMenu *aTo, const QString &aName,
                                                const QString &aCaption, int aTag) {
        QAction *action = aTo->addAction(aCaption);
        action->setObjectName(aName);
        action->setData(aTag);
        // The handler is copied because the entries outlive this call; the connection ends with
        // aContext.
        QObject::connect(action, &QAction::triggered, aContext,
                         [aOnClick, action] { aOnClick(action); });
    };
    // Taken before the loop, since blocks appended below must not be offered again at the top
    // level.
    const int offered = int(aBlocks.size());
    for (int i = 0; i < offered; ++i) {
        TKOBUModelBase *element = aBlocks[i];
        if (auto *block = qobject_cast<TKOBUTextBlock *>(element)) {
            addEntry(aMenu, QStringLiteral("mi%1").arg(i), block->Name, i);
        } else if (auto *group = qobject_cast<TKOBUTextBlocks *>(element)) {
            QMenu *sub = aMenu->addMenu(group->Name);
            sub->setObjectName(QStringLiteral("mig%1").arg(i));
            sub->menuAction()->setData(i);
            const QList<TKOBUModelBase *> members = group->ByPath(aPath);
            for (int j = 0; j < members.size(); ++j) {
                auto *member = qobject_cast<TKOBUTextBlock *>(members[j]);
                if (!member)
                    continue;
                // With 3 elements offered and a group at index 1, its first two blocks get tags 3
                // and 4 and the names mig1j0 and mig1j1.
                aBlocks.append(member);
                addEntry(sub, sub->objectName() + QStringLiteral("j%1").arg(j), member->Name,
                         int(aBlocks.size()) - 1);
            }
        }
    }
}
