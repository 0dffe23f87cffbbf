#include "platform/interfacelanguage.h"

#include "platform/texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <vector>

namespace platform {

namespace {

// Qt's texts that its Hungarian translations lack: Qt 6 names the types of folders, drives and
// broken links in its file choosers under a context the shipped file does not carry.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) {
            return QString();
        }
        for (const char* known : {"Folder", "Drive", "Shortcut", "Unknown"}) {
            if (qstrcmp(sourceText, known) == 0) {
                return Texts(false).textIn("file type", known);
            }
        }
        return QString();
    }
};

// Owned by the application object, so they go with it.
std::vector<QPointer<QTranslator>>& installedTranslators() {
    static std::vector<QPointer<QTranslator>> translators;
    return translators;
}

void installQtTranslations(bool english) {
    QCoreApplication* application = QCoreApplication::instance();
    for (QPointer<QTranslator>& installed : installedTranslators()) {
        if (installed) {
            QCoreApplication::removeTranslator(installed);
            delete installed.data();
        }
    }
    installedTranslators().clear();
    if (english || application == nullptr) {
        return;
    }
    auto* missing = new MissingQtTexts(application);
    QCoreApplication::installTranslator(missing);
    installedTranslators().emplace_back(missing);
    auto* translator = new QTranslator(application);
    if (!translator->load(QStringLiteral("qtbase_hu"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installedTranslators().emplace_back(translator);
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
