#pragma once
#include "fileops/operationthread.h"

// Copies an item set into a folder on its own thread.
class TVxSCopyThread : public OperationThread {
    Q_OBJECT
public:
    TVxSCopyThread(platform::ItemSet items, const QString& strCEl,
                   std::unique_ptr<platform::OperationUi> ui, QObject* parent = nullptr);

    bool Result() const { return FResult; }

protected:
    void run() override;

private:
    QString FstrFrom;
    std::atomic<bool> FResult{false};
};
