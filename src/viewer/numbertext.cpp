#include "viewer/numbertext.h"

#include <QLocale>

namespace viewer {

namespace {

const QLocale& numberLocale() {
    static const QLocale locale = [] {
        QLocale l = QLocale::system();
        if (l.language() == QLocale::C) {
            l = QLocale(QLocale::English, QLocale::UnitedStates);
        }
        l.setNumberOptions(QLocale::DefaultNumberOptions);
        return l;
    }();
    return locale;
}

} // namespace

QString NumberText::grouped(qint64 value) {
    return numberLocale().toString(value);
}

QString NumberText::percent(double value) {
    return numberLocale().toString(value, 'f', 2) + QStringLiteral(" % ");
}

} // namespace viewer
