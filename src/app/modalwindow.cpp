#include "app/modalwindow.h"

#include "app/mainform.h"
#include "platform/ui/widgetdialogs.h"

#include <QDialog>

void execOverMainWindow(MainForm& form, QDialog& window) {
    auto* widgetDialogs = dynamic_cast<platform::WidgetDialogs*>(&form.dialogs());
    if (widgetDialogs) {
        widgetDialogs->setParent(&window);
    }
    window.exec();
    if (widgetDialogs) {
        widgetDialogs->setParent(&form);
    }
}
