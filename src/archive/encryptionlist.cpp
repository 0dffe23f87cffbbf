#include "archive/encryptionlist.h"

namespace archive {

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
            list.m_paths.append(path);
            list.m_totalBytes += entry.size;
        }
    }
    return list;
}

void EncryptionList::clear() {
    m_paths.clear();
    m_totalBytes = 0;
}

} // namespace archive
