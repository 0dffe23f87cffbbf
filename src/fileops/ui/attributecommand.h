#pragma once
// The attribute command: shows TAttrForm for the current row of the active panel and writes
// back what the user changed.
#include "fileops/filecommands.h"

class AttributeCommand : public QObject {
    Q_OBJECT
public:
    explicit AttributeCommand(FileCommandHost host, QObject* parent = nullptr);

public Q_SLOTS:
    void FileAttrActionExecute();

private:
    void FileAttrubutes();

    FileCommandHost host_;
};
