// tandrel-bench verify FILE: checks a checksum file as the verify window does, with exactly its
// code, and prints the window's lines ("name: OK", "name: FAILED", "name: missing", ...) and
// its summary. Exit status 1 when a file failed, is missing or unreadable, when the checksum
// file holds no checksum line or cannot be read.
#include "benchcommand.h"

#include "checksum/verifyrun.h"
#include "platform/path.h"

#include <cstdio>
#include <unistd.h>

namespace {

class PrintingView : public checksum::VerifyView {
public:
    void checked(const checksum::VerifyOutcome& outcome) override {
        const QByteArray line =
            checksum::VerifyRun::line(outcome, platform::Texts::current()).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    }
};

int verifyRun(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty()) {
        std::fprintf(stderr, "usage: tandrel-bench verify FILE\n");
        return 2;
    }
    platform::Path list =
        platform::Path::fromBytes(QByteArrayView(args[0].data(), qsizetype(args[0].size())));
    if (!list.isAbsolute()) {
        char folder[4096];
        if (::getcwd(folder, sizeof folder) == nullptr) {
            return 2;
        }
        list = platform::Path::fromBytes(folder).child(
            QByteArrayView(args[0].data(), qsizetype(args[0].size())));
    }
    PrintingView view;
    const checksum::VerifySummary summary =
        checksum::VerifyRun(list.toString(), view, platform::Texts::current())
            .run(platform::StopToken());
    const QByteArray text =
        checksum::VerifyRun::summaryText(summary, platform::Texts::current()).toUtf8() + '\n';
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    return summary.allGood() ? 0 : 1;
}

const BenchCommand verifyCommand("verify",
                                 "FILE   check the files a checksum file names (exit 1 when one "
                                 "failed or is missing)",
                                 verifyRun);

} // namespace
