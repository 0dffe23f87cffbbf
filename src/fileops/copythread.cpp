#include "fileops/copythread.h"

#include "fileops/shelloperations.h"

TVxSCopyThread::TVxSCopyThread(platform::ItemSet items, const QString& strCEl,
                               std::unique_ptr<platform::OperationUi> ui, QObject* parent)
    : OperationThread(std::move(items), std::move(ui), parent), FstrFrom(strCEl) {}

void TVxSCopyThread::run() {
    FResult = shellops::mydlgCopyFiles(FDataObject, FstrFrom, *ui_, &stop_);
}
