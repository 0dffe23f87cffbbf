#include "fileops/deletethread.h"

#include "fileops/shelloperations.h"

TVxSDeleteThread::TVxSDeleteThread(platform::ItemSet items,
                                   std::unique_ptr<platform::OperationUi> ui, QObject* parent)
    : OperationThread(std::move(items), std::move(ui), parent) {}

void TVxSDeleteThread::run() {
    FResult = shellops::mydlgDeleteFiles(FDataObject, *ui_, &stop_);
}
