#include "fileops/operationthread.h"

#include <QCoreApplication>

OperationThread::OperationThread(platform::ItemSet items, std::unique_ptr<platform::OperationUi> ui,
                                 QObject* parent)
    : QThread(parent), FDataObject(std::move(items)), ui_(std::move(ui)) {}

OperationThread::~OperationThread() {
    requestStop();
    // A worker may be waiting for an answer from this thread; let that call through.
    while (!wait(20)) {
        QCoreApplication::processEvents();
    }
}
