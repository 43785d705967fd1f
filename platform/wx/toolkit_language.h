// The toolkit's own texts (the file chooser's buttons and labels, the
// standard buttons of its dialogs) in Japanese, whatever the desktop's
// language: the program speaks Japanese throughout.
#pragma once

namespace platform::wx {

// Before the toolkit starts: gettext is asked for Japanese first (LANGUAGE),
// and the process's messages locale becomes C.UTF-8 where it is "C" (the
// toolkit sets no locale of its own, and under "C" gettext ignores
// LANGUAGE). C.UTF-8 keeps the untranslated texts of "C"; every other
// category of the locale stays as it was.
void UseJapaneseToolkitTexts();

}  // namespace platform::wx
