#include "app/verifycommand.h"

#include "app/mainform.h"

#include "checksum/checksumlist.h"
#include "checksum/ui/verifyform.h"
#include "platform/dialogs.h"
#include "platform/texts.h"

#include <QAction>
#include <QMenu>

VerifyCommand::VerifyCommand(MainForm& form)
    : QObject(&form), action(new QAction(&form)),
      execWindow([](VerifyForm& window) { return window.exec(); }), form_(form) {
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    action->setShortcutContext(Qt::WindowShortcut);
    form.addAction(action);
    // Beside the command that writes checksum files.
    QMenu* file = form.mainMenu(MainForm::MainMenu::File);
    const QList<QAction*> entries = file->actions();
    const qsizetype at = entries.indexOf(form.checksumAction);
    file->insertAction(at >= 0 && at + 1 < entries.size() ? entries[at + 1] : nullptr, action);
    connect(action, &QAction::triggered, this, &VerifyCommand::run);
    for (PanelWidget* w : {form.leftPanel(), form.rightPanel()}) {
        w->panel().setFileHandler([this](const QString& path) {
            if (!checksum::ChecksumList::isChecksumFileName(path)) {
                return false;
            }
            verify(path);
            return true;
        });
    }
    connect(&form, &MainForm::languageLoaded, this, &VerifyCommand::retranslate);
    retranslate();
}

void VerifyCommand::retranslate() {
    action->setText(platform::Texts::current().text("Verify checksum file"));
}

void VerifyCommand::run() {
    PanelWidget* widget = form_.activePanel();
    const PanelState& state = widget->panel().state();
    const int row = widget->currentRow();
    if (row < 0 || std::size_t(row) >= state.entries.size() ||
        !state.entries[std::size_t(row)].IsFile ||
        state.entries[std::size_t(row)].longName().isEmpty()) {
        form_.dialogs().message(
            platform::Texts::current().text("Put the cursor on a checksum file."),
            platform::MessageIcon::Information, platform::Ok);
        return;
    }
    verify(state.entries[std::size_t(row)].longName());
}

void VerifyCommand::verify(const QString& path) {
    VerifyForm window(path, form_.jobs(), &form_);
    execWindow(window);
}
