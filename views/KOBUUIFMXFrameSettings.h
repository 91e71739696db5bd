#pragma once

#include "KOBUUIHandlerFMX.h"

class QDoubleSpinBox;
class QLabel;
class TKOBUCheckBox;
class TKOBULabel;
class TKOBUModelEnvironment;
class TKOBUModelSettings;
class TKOBUPropertyLabel;

// The user's local settings: saved password, display scale, hiding of handed-over shows.
// The scale applies at once; the rest is written to the local settings file when the
// view is left (Frame2Model). The password itself goes to the credential store only.
class TKOBUFmxFrameSettings : public TKOBUFMXFrame
{
    Q_OBJECT

public:
    explicit TKOBUFmxFrameSettings(QWidget *AOwner = nullptr);

    // The module's model under the empty key, or none.
    TKOBUModelSettings *Settings() const;
    // The environment model of the module's parent (the environment module), or none.
    TKOBUModelEnvironment *Environment() const;

    void Model2Frame() override;
    // Writes the bound check boxes to the settings model, then the login settings (user,
    // scaling when kept, list filter) through the local handler's SaveSettings, and saves
    // or removes the password in the credential store.
    void Frame2Model() override;

    // Shows the credential-store note when the box is checked; unchecking keeps it.
    void CBPasswordSavedClick();
    // Rescales the window at once unless the edit is being filled by the program.
    void ScaleEditXValueChanged(double AValue);

    // The width of the module list at scale 1, taken on entry.
    int LW = 0;

    TKOBULabel *KOBULabel1 = nullptr;
    TKOBUPropertyLabel *LabelName = nullptr;
    QLabel *LabelID = nullptr;
    QLabel *LabelSinceCaption = nullptr;
    QLabel *LabelSince = nullptr;
    TKOBUCheckBox *CBPasswordSaved = nullptr;
    TKOBULabel *KOBULabelPWD = nullptr;
    TKOBULabel *KOBULabel2 = nullptr;
    QDoubleSpinBox *ScaleEditX = nullptr;
    TKOBUCheckBox *CBSettingsSaved = nullptr;
    TKOBULabel *KOBULabel3 = nullptr;
    TKOBUCheckBox *cbDoNotShowClosedProjects = nullptr;

private:
    // Asks the credential store only when the box changed since the view was entered.
    void SyncPasswordStore(const QString &aUser, bool aSave, const QString &aPassword);
    // Enables the password box only with a usable credential store, else shows why not.
    void ShowCredentialStore();

    bool fInit = false;
    bool fPasswordSavedAtEntry = false;
};
