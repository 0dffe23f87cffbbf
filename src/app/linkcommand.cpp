/*
 * Makes a link in the other panel's folder to the item under the active panel's cursor. The run
 * method checks both panels, asks through execDialog, and hands a copy of the finished request to
 * a worker. The answer comes back later, so the panels are looked at again then: those still
 * showing the link's folder are read again, and the panel that was the destination gets its cursor
 * on the link.
 */
#include "app/linkcommand.h"

#include "app/mainform.h"

#include "fileops/filecommands.h"
#include "fileops/linkrequest.h"
#include "fileops/ui/linkdialog.h"
#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/systemerror.h"
#include "platform/texts.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

LinkCommand::LinkCommand(MainForm& form)
    : QObject(&form), action(new QAction(&form)),
      execDialog([](LinkDialog& dialog) { return dialog.exec(); }), form_(form) {
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5));
    action->setShortcutContext(Qt::WindowShortcut);
    form.addAction(action);
    QMenu* file = form.mainMenu(MainForm::MainMenu::File);
    // Both insertions go directly before Exit, so this order gives the action, then the separator,
    // then Exit.
    file->insertAction(form.exitAction, action);
    file->insertSeparator(form.exitAction);
    connect(action, &QAction::triggered, this, &LinkCommand::run);
    connect(&form, &MainForm::languageLoaded, this, &LinkCommand::retranslate);
    retranslate();
}

void LinkCommand::retranslate() {
    action->setText(platform::Texts::current().text("Make link"));
}

void LinkCommand::run() {
    const platform::Texts texts = platform::Texts::current();
    PanelWidget* source = form_.activePanel();
    PanelWidget* destination = form_.otherPanel();
    const PanelState& from = source->panel().state();
    const PanelState& into = destination->panel().state();
    const int row = source->currentRow();
    // The folder is needed as a real place to put the link, so shell places, the root view and a
    // panel without a folder are turned away before the dialog opens.
    if (into.shellMode || into.rootView || into.folder.isEmpty()) {
        form_.dialogs().message(texts.text("A link can only be made in a folder: the other "
                                           "panel shows none."),
                                platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    // The row is checked against the list before any entry is read. The parent entry, a nameless
    // one and a shell item cannot be a link's target.
    if (row < 0 || std::size_t(row) >= from.entries.size() ||
        from.entries[std::size_t(row)].isParent() ||
        from.entries[std::size_t(row)].longName().isEmpty() ||
        from.entries[std::size_t(row)].ShellNameSpace) {
        form_.dialogs().message(texts.text("Put the cursor on the item the link is to lead to."),
                                platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    const TFileEntry& entry = from.entries[std::size_t(row)];
    LinkRequest request;
    request.target = entry.longName();
    request.folder = into.folder;
    LinkDialog dialog(&form_);
    dialog.target->setText(request.target);
    dialog.folder->setText(request.folder);
    const QString name = platform::Path::fromString(request.target).fileName();
    dialog.name->setText(name);
    // The name without its extension is what one usually changes.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // For a file report.txt the last dot is at 6, so "report" is selected. The name .bashrc has
    // its dot at 0 and is selected whole, as is a folder called v1.2.
    dialog.name->setSelection(0, entry.IsFile && dot > 0 ? int(dot) : int(name.size()));
    // A folder has no second name.
    dialog.hard->setEnabled(!entry.IsDir);
    if (execDialog(dialog) != QDialog::Accepted) {
        return;
    }
    request.name = dialog.name->text();
    // A tick in a disabled box does not count, so a folder never asks for a hard link.
    request.hard = dialog.hard->isEnabled() && dialog.hard->isChecked();
    const QString linkPath = request.linkPath();
    if (linkPath.isEmpty()) {
        form_.dialogs().message(texts.text("Type a name for the link."),
                                platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    // Remembers which panel was the destination; the active panel may have changed by the time the
    // answer comes. The pointer is only compared.
    Panel* target = &destination->panel();
    // The worker gets its own copy of the request, since this method returns while the link is
    // still being made.
    platform::DeadlineCall::of(*this, QStringLiteral("link"))
        .start<int>(
            linkPath, [request] { return request.make(); },
            [this, linkPath, target](std::optional<int> error) {
                // No value means the deadline passed, a nonzero value is the system's error, and
                // zero means the link was made.
                if (!error) {
                    form_.tellDriveDoesNotAnswer(linkPath);
                    return;
                }
                if (*error != 0) {
                    form_.dialogs().message(linkPath + QStringLiteral("\r\n") +
                                                platform::systemErrorText(*error),
                                            platform::MessageIcon::Warning, platform::Ok);
                    return;
                }
                const QString name = platform::Path::fromString(linkPath).fileName();
                const QString folder =
                    platform::Path::fromString(linkPath).parent().withTrailingSlash();
                // Both panels may show the folder, or neither if they have moved on meanwhile, so
                // each is compared now. The parent path gets a trailing slash for this comparison:
                // /home/me/x gives /home/me/.
                for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
                    Panel& panel = w->panel();
                    if (panel.state().shellMode || panel.state().folder != folder) {
                        continue;
                    }
                    if (&panel == target) {
                        // The cursor is set only once the reading is done, because the link has no
                        // row before that. A negative row, for a name that was not found, becomes
                        // the first row.
                        panel.reread([&panel, name](const Panel::ReadOutcome&) {
                            Q_EMIT panel.selectRowRequested(std::max(0, panel.findRowByName(name)));
                        });
                    } else {
                        // The other panel on the same folder goes back to its remembered row
                        // instead of jumping to the link.
                        FileCommands::reread(panel, panel.state().rememberedRow);
                    }
                }
            });
}
