#pragma once

#include "KOBUModelsBase.h"

#include <memory>

// An owning list of models; an added model gets the list's owner as master. Serves the
// definitions of a catalogue, the parts of a show and the blocks of a text-block group.
template<class T> class TKOBUMasteredModelList : public THvkJSONList<T>
{
public:
    // aParent: the QObject parent of the list itself, when its owner keeps it as a child.
    explicit TKOBUMasteredModelList(TKOBUModelBase *aOwner, QObject *aParent = nullptr)
        : THvkJSONList<T>(aParent)
        , fOwner(aOwner)
    {}
    int AddItem(std::unique_ptr<T> aItem) override
    {
        aItem->SetMasterModel(fOwner);
        return THvkJSONList<T>::AddItem(std::move(aItem));
    }

private:
    TKOBUModelBase *fOwner;
};
