// Feeds arbitrary bytes to the icon reader: the PE headers, the section table, the resource
// tree, the icon groups, the icon file directory, and the decoding of the images found. Any
// crash, hang, leak or large allocation is a finding; no icons is a fine answer.
#include "viewer/iconresources.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const viewer::IconResources icons = viewer::IconResources::fromBytes(bytes);
    for (int i = 0; i < icons.count() && i < 8; ++i) {
        (void)icons.image(i, 32);
        const QByteArray ico = icons.icoFile(i);
        // What is written must read back as one icon.
        const viewer::IconResources again = viewer::IconResources::fromBytes(ico);
        if (!ico.isEmpty() && again.count() != 1) {
            __builtin_trap();
        }
    }
    return 0;
}
