#pragma once

class QCoreApplication;

// Qt's own texts (message-box buttons, file dialogs, context menus) in Simplified Chinese, from
// the translations Qt ships (Debian package qt6-translations-l10n). Returns false when none
// could be loaded; the program then shows Qt's English texts and goes on.
bool installQtChineseTranslations(QCoreApplication &app);
