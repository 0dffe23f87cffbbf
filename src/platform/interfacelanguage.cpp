#include "platform/interfacelanguage.h"

#include "platform/texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace platform {

namespace {

// Owned by the application object, so it goes with it.
QPointer<QTranslator>& installedTranslator() {
    static QPointer<QTranslator> translator;
    return translator;
}

void installQtTranslations(bool english) {
    QCoreApplication* application = QCoreApplication::instance();
    QPointer<QTranslator>& installed = installedTranslator();
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    if (english || application == nullptr) {
        return;
    }
    auto* translator = new QTranslator(application);
    if (!translator->load(QStringLiteral("qtbase_hu"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

} // namespace

QLocale InterfaceLanguage::locale(bool english) {
    return english ? QLocale(QLocale::English, QLocale::UnitedStates)
                   : QLocale(QLocale::Hungarian, QLocale::Hungary);
}

void InterfaceLanguage::apply(bool english) {
    Texts::setCurrent(english);
    QLocale::setDefault(locale(english));
    installQtTranslations(english);
}

} // namespace platform
