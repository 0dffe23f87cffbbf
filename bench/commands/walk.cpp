// tandrel-bench walk ROOT [--sorted] [--follow]: walks a tree with the walker that folder size,
// zip and the copy totals use, and prints the number of entries (the root included, as
// `find ROOT | wc -l` counts), the bytes of the regular files with hard links counted once
// (as the Space key sums them) and the number of entries that could not be read. Exits 1 when
// something could not be read, as find does.
#include "benchcommand.h"

#include "platform/path.h"
#include "platform/walker.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

static const BenchCommand
    walkCommand("walk", "ROOT [--sorted] [--follow]", [](const std::vector<std::string>& args) {
        platform::Path root;
        platform::WalkOptions options;
        for (const std::string& arg : args) {
            if (arg == "--sorted") {
                options.sorted = true;
            } else if (arg == "--follow") {
                options.followLinks = true;
            } else {
                root = platform::Path::fromBytes(QByteArrayView(arg.data(), qsizetype(arg.size())));
            }
        }
        if (root.isEmpty()) {
            std::fprintf(stderr, "usage: tandrel-bench walk ROOT [--sorted] [--follow]\n");
            return 2;
        }
        std::uint64_t entries = 0;
        std::uint64_t bytes = 0;
        std::uint64_t errors = 0;
        std::set<std::pair<dev_t, ino_t>> linked;
        platform::Walker(options).walk(root, [&](const platform::WalkItem& item) {
            if (item.error != 0) {
                ++errors;
                std::fprintf(stderr, "%s: %s\n", item.path.c_str(), std::strerror(item.error));
                // A folder that cannot be read is still an entry, as find lists it.
                entries += item.kind != platform::WalkItem::Kind::Unknown ? 1 : 0;
                return platform::WalkAction::Continue;
            }
            ++entries;
            if (item.kind == platform::WalkItem::Kind::File &&
                (item.st.st_nlink < 2 || linked.emplace(item.st.st_dev, item.st.st_ino).second)) {
                bytes += std::uint64_t(item.st.st_size);
            }
            return platform::WalkAction::Continue;
        });
        std::printf("entries %llu\nbytes %llu\nunreadable %llu\n", (unsigned long long)entries,
                    (unsigned long long)bytes, (unsigned long long)errors);
        return errors == 0 ? 0 : 1;
    });
