/*
 * Loads Qt's Chinese qtbase translation, trying translations/ beside the program before Qt's own
 * translations folder, and installs it on the application; when neither loads, it warns and
 * deletes the translator.
 */
#include "platform/core/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installQtChineseTranslations(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // An installed folder carries its own copy in translations/ beside the program.
    const bool loaded = translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                                         QCoreApplication::applicationDirPath() + QStringLiteral("/translations"))
                        || translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                                            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // installTranslator is reached only after a load succeeded, because || skips it otherwise.
    if (!loaded || !QCoreApplication::installTranslator(translator)) {
        qWarning("Qt's Chinese translations not found: Qt's own texts stay English");
        delete translator;
        return false;
    }
    return true;
}
