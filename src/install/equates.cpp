// The install program's equate tables: it has none, so its texts hold no
// recipes that show values.
#include "text/textref.h"

void TextManager::InstallEquateTables() {}
