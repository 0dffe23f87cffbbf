#pragma once
// The texts of the copy, move, delete and new-folder commands and the summaries they show before
// they run, from the text table, English or Hungarian by the interface language flag.
#include <QString>
#include <QStringList>

class CommandTexts {
public:
    explicit CommandTexts(bool english) : english_(english) {}

    QString copyTitle() const;
    QString copyNothingSelected() const;
    QString moveQuestion() const;
    // Move and delete share it.
    QString nothingSelected() const;
    QString deleteQuestion() const;
    QString newFolderTitle() const;
    QString workerRunning() const;

    // target and source end with "/"; names holds at least one name.
    QString copySummary(const QString& target, const QString& source,
                        const QStringList& names) const;
    // label is the source panel's path label text, ending with "/".
    QString moveListing(const QString& label, const QStringList& names) const;
    // selectedRows is the list's own count of selected rows (".." included).
    QString deleteListing(const QString& folder, const QStringList& names, int selectedRows) const;

    // A typed name that would move the entry elsewhere ("/") or is no name at all.
    QString invalidRenameName(const QString& name) const;
    // The rename's question before a name that is only an extension.
    QString onlyExtensionQuestion(const QString& name) const;

    QString invalidName(const QString& name) const;
    QString folderExists(const QString& path) const;
    // Whether a new folder name holds a character no folder name may hold.
    static bool hasForbiddenCharacter(const QString& name);

private:
    bool english_;
};
