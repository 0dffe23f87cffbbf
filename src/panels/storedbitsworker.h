#pragma once
// The stored attribute bits of a big folder's entries, read on a worker once its listing is
// shown: a system call per name would otherwise be a quarter of the read. Until its bits
// arrive a row shows what it shows without stored bits, which nearly every file on Linux has,
// and a row painted before then reads its own (PanelModel), so no row is ever drawn wrong. The
// results come to the main thread in batches tagged with the read count of the listing the
// items were taken from.
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class StoredBitsWorker : public QObject {
    Q_OBJECT
public:
    struct Item {
        int row = 0;
        QString name;
    };
    struct Bits {
        int row = 0;
        std::int64_t stored = -1; // as readStoredAttributes gives them
    };
    // Rows per batch: a batch is applied on the main thread in well under a millisecond.
    static constexpr std::size_t BatchSize = 4096;

    explicit StoredBitsWorker(QObject* parent = nullptr);
    ~StoredBitsWorker() override;

    // Stops the worker under way and starts one for the items of folder (which ends with
    // "/"), tagged with generation. Nothing starts for no items.
    void start(const QString& folder, std::vector<Item> items, unsigned generation);
    // Asks the worker under way to stop: it ends before its next name.
    void stop();
    bool isRunning() const { return running_ > 0; }

Q_SIGNALS:
    // On the main thread, in the order of the items.
    void bitsRead(unsigned generation, const std::vector<StoredBitsWorker::Bits>& bits);
    // The worker tagged generation ended (after its last batch).
    void finished(unsigned generation);

private:
    std::shared_ptr<std::atomic<bool>> stop_;
    int running_ = 0;
};
