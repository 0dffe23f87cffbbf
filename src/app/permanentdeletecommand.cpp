#include "app/permanentdeletecommand.h"

#include "app/mainform.h"

#include "fileops/filecommands.h"
#include "platform/texts.h"

#include <QAction>
#include <QMenu>

PermanentDeleteCommand::PermanentDeleteCommand(MainForm& form)
    : QObject(&form), action_(new QAction(&form)) {
    action_->setShortcuts(
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), QKeySequence(Qt::SHIFT | Qt::Key_F8)});
    action_->setShortcutContext(Qt::WindowShortcut);
    form.addAction(action_);
    QMenu* file = form.mainMenu(MainForm::MainMenu::File);
    // Beside the other commands that change files, before the exit.
    file->insertAction(form.exitAction, action_);
    file->insertSeparator(form.exitAction);
    connect(action_, &QAction::triggered, form.fileCommands(), &FileCommands::deletePermanently);
    connect(&form, &MainForm::languageLoaded, this, &PermanentDeleteCommand::retranslate);
    retranslate();
}

void PermanentDeleteCommand::retranslate() {
    action_->setText(platform::Texts::current().text("Delete permanently"));
}
