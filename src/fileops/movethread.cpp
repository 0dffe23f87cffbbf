#include "fileops/movethread.h"

#include "fileops/shelloperations.h"

TVxSMoveThread::TVxSMoveThread(platform::ItemSet items, const QString& destFolder,
                               std::unique_ptr<platform::OperationUi> ui, QObject* parent)
    : OperationThread(std::move(items), std::move(ui), parent), FDestFolder(destFolder) {}

void TVxSMoveThread::run() {
    FResult = shellops::mydlgMoveFiles(FDataObject, FDestFolder, *ui_, &stop_);
}
