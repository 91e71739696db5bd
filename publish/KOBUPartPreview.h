#pragma once

#include <QString>

class THvkKobuTournamentPartData;

// The preview text of one competition: the show's part form (its settings' FormPart)
// merged body-only with the competition, every CR LF made a blank, as the publication
// does. Show it only through TKOBUSafeTextDocument. Raises EKOBUError when the form's
// field block does not read or the merge goes beyond its bounds; a competition without
// a show gives "".
QString PartPreviewHTML(THvkKobuTournamentPartData *aPart);
