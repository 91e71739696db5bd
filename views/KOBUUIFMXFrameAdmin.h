#pragma once

#include "KOBUModuleBase.h"

#include <QHash>
#include <QWidget>

#include <functional>

class TKOBUFMXFrame;

// A frame class: its meta-object and its constructor. An empty frame class (no
// meta-object) stands for "this module has no frame".
struct TKOBUFMXFRameClass
{
    const QMetaObject *Meta = nullptr;
    std::function<TKOBUFMXFrame *(QWidget *AOwner)> Create;

    bool IsNone() const { return Meta == nullptr; }
    friend bool operator==(const TKOBUFMXFRameClass &a, const TKOBUFMXFRameClass &b)
    {
        return a.Meta == b.Meta;
    }
};

template<class F> TKOBUFMXFRameClass FrameClassOf()
{
    return {&F::staticMetaObject, [](QWidget *AOwner) -> TKOBUFMXFrame * {
                return new F(AOwner);
            }};
}

// The process-wide registry from module class to frame class; keys compare by class
// identity (a subclass is a different key). Filled once at program start.
class TKOBUFrameAdmin
{
public:
    // The public constructor refuses: use Registry().
    TKOBUFrameAdmin();

    static TKOBUFrameAdmin &Registry();

    // Registers the frame class of a module class (a none frame class is allowed).
    void Add(TKOBUModuleClass AModuleClass, const TKOBUFMXFRameClass &AFrameClass);
    // The registered frame class (which may be none), else the base frame class.
    TKOBUFMXFRameClass GetFrameClass(TKOBUModuleClass AModuleClass) const;
    bool IsRegistered(TKOBUModuleClass AModuleClass) const
    {
        return fClasses.contains(AModuleClass);
    }
    void Clear() { fClasses.clear(); }

private:
    struct PrivateTag
    {
    };
    explicit TKOBUFrameAdmin(PrivateTag) {}

    QHash<TKOBUModuleClass, TKOBUFMXFRameClass> fClasses;
};
