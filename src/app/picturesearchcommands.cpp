#include "app/picturesearchcommands.h"

#include "app/mainform.h"
#include "app/modalwindow.h"

#include "platform/thumbnailcache.h"
#include "search/ui/picturesearchform.h"

#include <QListView>
#include <QTreeView>

void openPictureSearch(MainForm& form) {
    PanelWidget* panel = form.activePanel();
    const PanelState& state = panel->panel().state();
    if (state.shellMode || state.folder.isEmpty()) {
        return;
    }
    const PictureSearchServices services{form.dialogs(),  form.launcher(),
                                         form.language(), form.config().english,
                                         state.folder,    platform::ThumbnailCache::defaultRoot()};
    TkepkeresoForm window(services, &form);
    window.resize(form.width() - 60, form.height() - 60);
    window.move(form.x(), 0);
    QObject::connect(&window, &TkepkeresoForm::panelsRefreshRequested, &form,
                     &MainForm::refreshPanels);
    execOverMainWindow(form, window);
    panel->list()->setFocus();
}
