#pragma once
// A push button of a window's command row: named for tests and the language texts, and not a
// default button, so that Enter in a field never starts a command by surprise.
#include <QString>

class QPushButton;
class QWidget;

namespace platform {

QPushButton* commandButton(QWidget& window, const char* objectName,
                           const QString& caption = QString());

} // namespace platform
