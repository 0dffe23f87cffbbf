// tandrel-bench checksum TYPE FILE: the checksum window's run over one file without a window,
// timed. Exactly the window's code: only regular files, files another program writes
// refused, the checksum file renamed over its name. The path is taken by its bytes. Exit
// status 1 when no checksum file was written.
#include "benchcommand.h"

#include "checksum/checksumrun.h"
#include "checksum/checksumtype.h"
#include "platform/openforwriting.h"
#include "platform/path.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

class ConsoleChecksumView : public checksum::ChecksumRunView {
public:
    void warning(const QString& text) override {
        ++warnings;
        QString lines = text;
        lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        std::fprintf(stderr, "%s\n", qPrintable(lines));
    }
    int warnings = 0;
};

// The absolute form of a path given on the command line, by its bytes.
platform::Path absolute(const std::string& argument) {
    if (!argument.empty() && argument[0] == '/') {
        return platform::Path::fromBytes(
            QByteArrayView(argument.data(), qsizetype(argument.size())));
    }
    char folder[4096];
    if (::getcwd(folder, sizeof folder) == nullptr) {
        return {};
    }
    return platform::Path::fromBytes(folder).child(
        QByteArrayView(argument.data(), qsizetype(argument.size())));
}

int checksumRun(const std::vector<std::string>& args) {
    const auto& types = checksum::checksumTypes();
    int type = -1;
    if (args.size() == 2 && args[0].size() == 1 && args[0][0] >= '0' &&
        args[0][0] < char('0' + types.size())) {
        type = args[0][0] - '0';
    }
    const platform::Path file = args.size() == 2 ? absolute(args[1]) : platform::Path();
    if (type < 0 || file.isEmpty() || !file.hasParent()) {
        std::fprintf(stderr, "usage: tandrel-bench checksum TYPE FILE (TYPE 0-8: MD5, SHA1, SHA2, "
                             "SHA2_224, SHA2_256, SHA2_384, SHA2_512, SHA2_512_224, "
                             "SHA2_512_256)\n");
        return 2;
    }
    ConsoleChecksumView view;
    checksum::ChecksumRun run(file.parent().toString(), {file.fileName()}, view,
                              platform::openForWritingElsewhere);
    run.setType(type);
    const auto start = std::chrono::steady_clock::now();
    const bool wentThrough = run.start();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!wentThrough || view.warnings > 0) {
        return 1;
    }
    std::printf("checksum %s %s: %.3f s\n", types[std::size_t(type)].caption, args[1].c_str(),
                seconds);
    return 0;
}

const BenchCommand checksumCommand(
    "checksum", "TYPE FILE   write FILE's checksum file (TYPE 0-8: MD5, SHA1, SHA2, SHA2_224, ...)",
    checksumRun);

} // namespace
