#pragma once

#include "KOBUModelsBase.h"

#include <QString>

// What the client remembers locally between runs: the last user, the window scaling and
// one list filter. Stored only locally, under the key "settings".
//
// The file keeps its "pwd" pair, but the model never writes a password there: a saved
// password belongs in the system's credential store. A "pwd" read from a file of an
// earlier version (a scrambled password) is kept aside, unwritten, so the login view
// can move it into the credential store once; the pair is always written empty, so the
// next save scrubs it from disk.
class TKOBUModelLogin : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString User MEMBER User)
    Q_PROPERTY(QString PWD READ PWD WRITE SetPWD)
    Q_PROPERTY(double Scaling MEMBER Scaling)
    Q_PROPERTY(bool DoNotShowClosedProjects MEMBER DoNotShowClosedProjects)
    KOBU_JSON_PROPERTIES(TKOBUModelLogin, TKOBUModelBase, {"User", "User"}, {"PWD", "pwd"},
                         {"Scaling", "scale", TJSONValueDataType::jvFloat},
                         {"DoNotShowClosedProjects", "noClosed"})
    KOBU_MODEL_TYP("LOGIN")

public:
    using TKOBUModelBase::TKOBUModelBase;

    QString GetKey() const override;

    // Always written empty; assigning keeps the value as the legacy password.
    QString PWD() const { return {}; }
    void SetPWD(const QString &aValue) { fLegacyPWD = aValue; }
    // The scrambled password of an older settings file, until it has been moved.
    const QString &LegacyPWD() const { return fLegacyPWD; }
    void ClearLegacyPWD() { fLegacyPWD.clear(); }

    // The last user name entered.
    QString User;
    // The main panel's scale factor when the user keeps settings, else 0.
    double Scaling = 0;
    bool DoNotShowClosedProjects = false;

private:
    QString fLegacyPWD;
};
