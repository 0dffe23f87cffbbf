#pragma once
#include "fileops/operationthread.h"

// Moves an item set to the trash on its own thread.
class TVxSDeleteThread : public OperationThread {
    Q_OBJECT
public:
    TVxSDeleteThread(platform::ItemSet items, std::unique_ptr<platform::OperationUi> ui,
                     QObject* parent = nullptr);

    int Result() const { return FResult; }

protected:
    void run() override;

private:
    std::atomic<int> FResult{-1};
};
