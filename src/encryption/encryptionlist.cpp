#include "encryption/encryptionlist.h"

namespace encryption {

EncryptionList EncryptionList::build(const QString& folder, const std::vector<Candidate>& selected,
                                     const std::function<bool(const QString& path)>& isOnCdRom) {
    EncryptionList list;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const Candidate& entry : selected) {
        const QString path = prefix + entry.name;
        if (isOnCdRom && isOnCdRom(path)) {
            break;
        }
        if (entry.name != QLatin1String("..") && entry.isFile && entry.size <= MaxFileSize) {
            list.paths_.append(path);
            list.totalBytes_ += entry.size;
        }
    }
    return list;
}

void EncryptionList::clear() {
    paths_.clear();
    totalBytes_ = 0;
}

} // namespace encryption
