#pragma once
// The attribute command: shows TAttrForm for the current row of the active panel and writes
// back what the user changed. The item (its bits, mode, owner and group) and the accounts it
// may be given are read on a worker with a deadline; what changed is applied as a job, all of
// it or nothing (AttributeChange).
#include "fileops/filecommands.h"
#include "platform/accounts.h"

#include <QDateTime>
#include <optional>
#include <vector>

class TAttrForm;

class AttributeCommand : public QObject {
    Q_OBJECT
public:
    explicit AttributeCommand(FileCommandHost host, QObject* parent = nullptr);

public Q_SLOTS:
    void FileAttrActionExecute();

private:
    // What the worker read before the dialog opens.
    struct Item {
        QString path;
        QString name;
        QString folder;
        QDateTime date;
        bool isFile = false;
        QString encryptedNote;
        std::uint32_t bits = 0;
        unsigned mode = 0;
        unsigned owner = 0;
        unsigned group = 0;
        std::vector<platform::Account> owners; // to choose from; empty: the owner stays
        std::vector<platform::Account> groups;
        QString ownerName;
        QString groupName;
    };

    void FileAttrubutes();
    void showDialog(const Item& item);
    void fillPermissions(TAttrForm& form, const Item& item);

    FileCommandHost host_;
};
