#pragma once

#include "KOBUModuleBase.h"

class TKOBUModelText;

// One text of a show (special provisions, eligible participants, ground conditions),
// listed under "Texte". Its text model's master show offers the text blocks.
class TKOBUModuleTournamentText : public TKOBUModuleBase, public IKOBUTextBlockModel
{
    Q_OBJECT
    Q_INTERFACES(IKOBUTextBlockModel)
    Q_PROPERTY(QObject *TextModel READ TextModelObject)
    Q_PROPERTY(QString TextBausteine READ TextBausteine WRITE SetTextBausteine)

public:
    using TKOBUModuleBase::TKOBUModuleBase;

    // "Texte".
    QString Category() const override;

    // The text model set with SetTextModel (held under the empty key, not owned).
    TKOBUModelText *TextModel() const { return FTextModel; }
    void SetTextModel(TKOBUModelText *Value);
    // The name of the building-block set of this text.
    QString TextBausteine() const { return FTextBausteine; }
    void SetTextBausteine(const QString &Value) { FTextBausteine = Value; }

    // The blocks of the show that is the master of the first text model among the
    // module's models; none when there is no such show.
    std::optional<QList<TKOBUModelBase *>> GetBuildingBlocks(const QString &aPropertyName) override;

private:
    QObject *TextModelObject() const;

    TKOBUModelText *FTextModel = nullptr;
    QString FTextBausteine;
};
