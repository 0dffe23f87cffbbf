#pragma once
#include "fileops/operationthread.h"

// Moves an item set into a folder on its own thread.
class TVxSMoveThread : public OperationThread {
    Q_OBJECT
public:
    TVxSMoveThread(platform::ItemSet items, const QString& destFolder,
                   std::unique_ptr<platform::OperationUi> ui, QObject* parent = nullptr);

    int Result() const { return FResult; }

protected:
    void run() override;

private:
    QString FDestFolder;
    std::atomic<int> FResult{-1};
};
