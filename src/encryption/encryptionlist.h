#pragma once
// The files the encryption window works on: the selected plain files of the active panel,
// in display order, with their total size.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace encryption {

class EncryptionList {
public:
    // One selected entry of the panel, in display order.
    struct Candidate {
        QString name;
        bool isFile = false;
        std::int64_t size = 0;
    };
    // Files larger than this are left out.
    static constexpr std::int64_t MaxFileSize = 2147483648LL;

    // Builds the list from the panel's folder and its selected entries. Collecting stops at
    // the first path on a CD-ROM drive; "..", folders and larger files are left out.
    static EncryptionList build(const QString& folder, const std::vector<Candidate>& selected,
                                const std::function<bool(const QString& path)>& isOnCdRom);

    const QStringList& paths() const { return paths_; }
    std::int64_t totalBytes() const { return totalBytes_; }
    bool isEmpty() const { return paths_.isEmpty(); }
    // The gauge counts in units of 64 bytes.
    std::int64_t gaugeMaximum() const { return totalBytes_ / 64; }
    void clear();

private:
    QStringList paths_;
    std::int64_t totalBytes_ = 0;
};

} // namespace encryption
