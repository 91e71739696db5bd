/*
 * Shows the findings of a show check as a tree grouped by area and finds the module a finding
 * belongs to. SetFindings keeps the list and gives each tree row the index of its finding; a
 * double click or Enter leads through Choose, which turns that index back into the finding and
 * calls OnSelect. Rows and list are valid only together, so both are replaced in the same call.
 * ModuleForFinding stands apart from the dialog and uses only the version and the finding it is
 * given.
 */
#include "KOBUShowCheckDlg.h"

#include "KOBUModelText.h"
#include "KOBUModuleFees.h"
#include "KOBUModuleObjWContext.h"
#include "KOBUModuleText.h"
#include "KOBUModuleVersions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The index of the finding an item stands for; -1 for a heading.
constexpr int kFindingRole = Qt::UserRole + 1;

} // namespace

TKOBUShowCheckDlg::TKOBUShowCheckDlg(QWidget *AOwner)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("ShowCheckDlg"));
    setWindowTitle(QStringLiteral("Prüfbericht"));
    resize(900, 520);

    LabelSummary = new QLabel(this);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    LabelSummary->setWordWrap(true);
    QFont summaryFont = LabelSummary->font();
    summaryFont.setPixelSize(15);
    summaryFont.setBold(true);
    LabelSummary->setFont(summaryFont);

    TreeFindings = new QTreeWidget(this);
    TreeFindings->setObjectName(QStringLiteral("TreeFindings"));
    TreeFindings->setColumnCount(2);
    TreeFindings->setHeaderLabels({QStringLiteral("Bereich / Meldung"), QStringLiteral("Art")});
    // The last column would otherwise take the spare width; this way the message column gets it
    // and the severity column stays as wide as its content.
    TreeFindings->header()->setStretchLastSection(false);
    TreeFindings->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    TreeFindings->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    TreeFindings->setRootIsDecorated(true);
    TreeFindings->setUniformRowHeights(true);
    TreeFindings->setWordWrap(false);
    QFont treeFont = TreeFindings->font();
    treeFont.setPixelSize(14);
    TreeFindings->setFont(treeFont);
    // The tree has the focus, so its key presses have to be caught before it handles them itself;
    // eventFilter does that for Enter.
    TreeFindings->installEventFilter(this);
    connect(TreeFindings, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *aItem) { Choose(aItem); });

    auto *hint = new QLabel(
        QStringLiteral("Doppelklick oder Eingabetaste auf eine Meldung öffnet die Stelle, an "
                       "der sie behoben wird."),
        this);
    hint->setWordWrap(true);

    ButtonRecheck = new QPushButton(QStringLiteral("Erneut prüfen"), this);
    ButtonRecheck->setObjectName(QStringLiteral("ButtonRecheck"));
    // Neither button may become the dialog's default, since Enter belongs to the finding list.
    ButtonRecheck->setAutoDefault(false);
    connect(ButtonRecheck, &QPushButton::clicked, this, [this] {
        if (Recheck)
            SetFindings(Recheck());
    });
    ButtonClose = new QPushButton(QStringLiteral("Schließen"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setAutoDefault(false);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(hint, 1);
    buttons->addWidget(ButtonRecheck);
    buttons->addWidget(ButtonClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelSummary);
    layout->addWidget(TreeFindings, 1);
    layout->addLayout(buttons);
}

QColor TKOBUShowCheckDlg::SeverityColour(TKOBUFindingSeverity aSeverity)
{
    return aSeverity == TKOBUFindingSeverity::Fehler ? QColor(0xC0, 0x00, 0x00)
                                                     : QColor(0x70, 0x70, 0x70);
}

// Rebuilds the whole tree. Areas appear in the order of KOBUShowCheckArea::All(), findings within
// an area in the order of aFindings. An Area has to equal one of those names exactly to get a row.
void TKOBUShowCheckDlg::SetFindings(const QList<TKOBUShowFinding> &aFindings)
{
    fFindings = aFindings;
    TreeFindings->clear();
    int errors = 0;
    for (const QString &area : KOBUShowCheckArea::All()) {
        QList<int> inArea;
        for (int i = 0; i < fFindings.size(); ++i) {
            if (fFindings[i].Area == area)
                inArea << i;
        }
        // An area without findings gets no heading, so each heading has at least one child; the
        // choice of the first finding below relies on that.
        if (inArea.isEmpty())
            continue;
        auto *heading =
            new QTreeWidgetItem(TreeFindings, {area + QStringLiteral(" (%1)").arg(inArea.size())});
        // The -1 must be written out: a missing value would read as 0 and make the heading stand
        // for the first finding.
        heading->setData(0, kFindingRole, -1);
        // Enabled but not selectable, so a heading can be folded without being marked like a
        // finding.
        heading->setFlags(Qt::ItemIsEnabled);
        QFont bold = TreeFindings->font();
        bold.setBold(true);
        heading->setFont(0, bold);
        for (const int i : inArea) {
            const TKOBUShowFinding &f = fFindings[i];
            auto *item = new QTreeWidgetItem(heading, {f.Text, f.SeverityText()});
            item->setData(0, kFindingRole, i);
            // Rows do not wrap, so the tooltip gives the full text of a message too long for its
            // column.
            item->setToolTip(0, f.Text);
            for (int column = 0; column < 2; ++column)
                item->setForeground(column, SeverityColour(f.Severity));
            errors += f.Severity == TKOBUFindingSeverity::Fehler ? 1 : 0;
        }
    }
    TreeFindings->expandAll();
    // Looked up on every fill, so Recheck has to be set before SetFindings for the button to show.
    ButtonRecheck->setVisible(bool(Recheck));
    // Whatever is not a Fehler counts as a Hinweis: 5 findings with 2 errors give "3 Hinweise",
    // with 4 errors the singular "1 Hinweis".
    if (fFindings.isEmpty())
        LabelSummary->setText(QStringLiteral("Der Prüfbericht meldet keine Punkte."));
    else
        LabelSummary->setText(
            QStringLiteral("Der Prüfbericht meldet %1 (%2 Fehler, %3).")
                .arg(KobuFindingCount(fFindings.size()))
                .arg(errors)
                .arg(fFindings.size() - errors == 1
                         ? QStringLiteral("1 Hinweis")
                         : QStringLiteral("%1 Hinweise").arg(fFindings.size() - errors)));
    // The first finding is current, so Enter works at once.
    if (QTreeWidgetItem *first = TreeFindings->topLevelItemCount() > 0
                                     ? TreeFindings->topLevelItem(0)->child(0)
                                     : nullptr)
        TreeFindings->setCurrentItem(first);
}

void TKOBUShowCheckDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TreeFindings->setFocus();
}

// Enter is consumed here and goes no further, even when the current row is a heading or there is
// none; Choose then does nothing. All other events take their normal way.
bool TKOBUShowCheckDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeFindings && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Choose(TreeFindings->currentItem());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TKOBUShowCheckDlg::Choose(QTreeWidgetItem *aItem)
{
    const int i = aItem ? aItem->data(0, kFindingRole).toInt() : -1;
    // Headings (-1), a missing item and an unset handler end here.
    if (i < 0 || i >= fFindings.size() || !OnSelect)
        return;
    // A copy: the handler may recheck and so replace the list.
    const TKOBUShowFinding finding = fFindings[i];
    OnSelect(finding);
}

// The result belongs to the version. Callers must expect null: without a version, or when the
// finding's model matches none of its texts or competitions.
TKOBUModuleBase *ModuleForFinding(const TKOBUModuleTournamentVersion *aVersion,
                                  const TKOBUShowFinding &aFinding)
{
    if (!aVersion)
        return nullptr;
    switch (aFinding.Place) {
    case TKOBUFindingPlace::General:
        return aVersion->Header();
    case TKOBUFindingPlace::Entries:
        return aVersion->Nennung();
    case TKOBUFindingPlace::Billing:
        return aVersion->Rechnung();
    // Three texts share this place, so the one meant is found by the identity of its model, not by
    // its content.
    case TKOBUFindingPlace::Text:
        for (TKOBUModuleTournamentText *text :
             {aVersion->BBSt(), aVersion->Teilnehmerkreis(), aVersion->FieldConds()}) {
            if (text && aFinding.Model && text->TextModel() == aFinding.Model.data())
                return text;
        }
        return nullptr;
    case TKOBUFindingPlace::Fees:
        return aVersion->Fees();
    case TKOBUFindingPlace::Officials:
        return aVersion->Officials();
    case TKOBUFindingPlace::Part:
        // The competition is looked up by its model in the current list.
        if (!aVersion->Parts() || !aFinding.Model)
            return nullptr;
        return aVersion->Parts()->PartList().ItemWithModel(aFinding.Model.data());
    }
    return nullptr;
}
