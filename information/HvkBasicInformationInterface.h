#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class TBasicInformationEvaluation;
class TBasicInformationRedirector;
class TIBasicInformationSourceList;
class IBasicUniversalValue;

// Universal values are shared by reference counting.
using IBasicUniversalValueRef = std::shared_ptr<IBasicUniversalValue>;

enum class TInformationQueryCommandID : int {
    iqcFunc,
    iqcType,
    iqcBookingID,
    iqcObj,
    iqcGrp,
    iqcLnk,
    iqtCtxt
};

// A question to a source about itself (not a token).
struct TInformationQueryCommand
{
    TInformationQueryCommandID COmmandID = TInformationQueryCommandID::iqcType;
    QString Params;
};

// Persistent objects with an explicit owner: interface references never free them.
class THvInterfacedObject : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Type code of the class; "???" in the base.
    virtual QString Typ() const { return QStringLiteral("???"); }
};

// Anything that can answer information tokens.
class IBasicInformationSource
{
public:
    virtual ~IBasicInformationSource() = default;
    // The source one redirector step leads to from this source.
    virtual IBasicInformationSource *
    CalcInformationTarget(TBasicInformationRedirector *ARedirector,
                          TIBasicInformationSourceList *ARedirChain) = 0;
    // Answers the evaluation's token by filling its result value.
    virtual void Evaluate(TBasicInformationEvaluation *Evaluation) = 0;
    virtual QString GetDisplayname() const = 0;
    virtual int GetImageIndex() const = 0;
    virtual IBasicUniversalValueRef Query(const TInformationQueryCommand &ACommand) = 0;
    virtual QObject *TheInstance() = 0;
    virtual void Prepare() = 0;
    // A command outside the tokens; -1 unless a source knows it.
    virtual int ExecuteCommand(const QString &Command) { return -1; }
};

// A list of sources that tokens can iterate.
class IBasicInformationSources
{
public:
    virtual ~IBasicInformationSources() = default;
    virtual void Clear() = 0;
    virtual int GetCount() const = 0;
    virtual IBasicInformationSource *GetInfoItem(int idx) const = 0;
    virtual void RemoveSource(int idx) = 0;
};

#define IBasicInformationSource_iid "{4E4A6099-CEFF-4398-93EC-E3979A102CAF}"
#define IBasicInformationSources_iid "{EA90B23F-B359-4417-868D-207B852301D8}"
Q_DECLARE_INTERFACE(IBasicInformationSource, IBasicInformationSource_iid)
Q_DECLARE_INTERFACE(IBasicInformationSources, IBasicInformationSources_iid)
