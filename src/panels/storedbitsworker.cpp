#include "panels/storedbitsworker.h"

#include "platform/storedattributereader.h"
#include "platform/workerthreads.h"

#include <QCoreApplication>
#include <QPointer>

StoredBitsWorker::StoredBitsWorker(QObject* parent) : QObject(parent) {}

StoredBitsWorker::~StoredBitsWorker() {
    stop();
}

void StoredBitsWorker::start(const QString& folder, std::vector<Item> items, unsigned generation) {
    stop();
    if (items.empty()) {
        return;
    }
    auto stop = std::make_shared<std::atomic<bool>>(false);
    stop_ = stop;
    ++running_;
    const QPointer<StoredBitsWorker> self(this);
    platform::WorkerThreads::detach([self, stop, generation, folder, items = std::move(items)] {
        platform::StoredAttributeReader reader;
        auto post = [&](auto call) {
            if (QCoreApplication* app = QCoreApplication::instance()) {
                QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
            }
        };
        std::vector<Bits> batch;
        for (std::size_t i = 0; i < items.size() && !stop->load(); ++i) {
            batch.push_back({items[i].row, reader.read(folder, items[i].name)});
            if (batch.size() == BatchSize || i + 1 == items.size()) {
                post([self, generation, bits = std::exchange(batch, {})] {
                    if (self) {
                        Q_EMIT self->bitsRead(generation, bits);
                    }
                });
            }
        }
        post([self, generation] {
            if (self) {
                --self->running_;
                Q_EMIT self->finished(generation);
            }
        });
    });
}

void StoredBitsWorker::stop() {
    if (stop_) {
        stop_->store(true);
        stop_.reset();
    }
}
