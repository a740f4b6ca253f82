#pragma once

#include <string_view>

#include "interchange/Import.h"

namespace kavelmark
{

// Reads a KeePass 2 XML file (as KeePassXC's export writes it) as the entries to import:
// each entry under its group path ("Root/Mail"), its TOTP from the field "otp" (or an older
// "TOTP Seed"). Entry histories and the recycle bin are left out; a DOCTYPE is refused, so
// that no entity can grow the text. Further unprotected fields go into the notes as
// "Key: value"; a further protected one refuses its entry, as nothing here would keep it secret.
ImportPlan PlanKeePassXmlImport(std::string_view xml);

} // namespace kavelmark
