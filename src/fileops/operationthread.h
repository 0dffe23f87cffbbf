#pragma once
// A file operation on its own thread. The thread owns its item set and its OperationUi; the
// owner hears finished() on its own thread, then deletes the worker.
#include "platform/itemset.h"
#include "platform/operationui.h"

#include <QThread>
#include <atomic>
#include <memory>

class OperationThread : public QThread {
    Q_OBJECT
public:
    OperationThread(platform::ItemSet items, std::unique_ptr<platform::OperationUi> ui,
                    QObject* parent = nullptr);
    ~OperationThread() override;

    // Stops the operation like its Cancel button would.
    void requestStop() { stop_ = true; }

protected:
    platform::ItemSet FDataObject;
    std::unique_ptr<platform::OperationUi> ui_;
    std::atomic<bool> stop_{false};
};
