#include "platform/ui/commandbutton.h"

#include <QPushButton>

namespace platform {

QPushButton* commandButton(QWidget& window, const char* objectName, const QString& caption) {
    auto* button = new QPushButton(caption, &window);
    button->setObjectName(QLatin1String(objectName));
    button->setAutoDefault(false);
    return button;
}

} // namespace platform
