// The toolkit's own words (context menus, standard buttons) in Croatian, the
// nearest of Qt's translations to the window's Bosnian, whatever the system's
// language.
#pragma once

class QCoreApplication;

// Loads Qt's Croatian translation (qtbase_hr, from the toolkit's translations
// folder) into application. Returns false, leaving the toolkit's English, when
// it is not installed.
bool InstallToolkitTranslation(QCoreApplication& application);
