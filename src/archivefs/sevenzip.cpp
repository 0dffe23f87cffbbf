/*
 * Runs the 7-Zip command line program to list, extract and pack archives, and turns its output and
 * exit status into results. Each operation finds the program, starts it with a fixed locale and
 * time zone, writes the password (if there is one) to its input and closes that, then reads the
 * output to its end before asking for the exit status. Extraction cuts a single output stream into
 * files by their sizes. During extract() and pack() a StopWatch thread kills the program when the
 * caller's stop flag is set, which also ends the blocking read.
 */
#include "archivefs/sevenzip.h"

#include "archivefs/privatefolder.h"

#include "platform/pipedprocess.h"
#include "platform/texts.h"

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <thread>

namespace archivefs {

namespace {

// Names in UTF-8, times in UTC, whatever the user's settings.
const QStringList Environment = {QStringLiteral("LC_ALL=C.UTF-8"), QStringLiteral("TZ=UTC")};

std::uint32_t modeFromText(QByteArrayView text) {
    // "rwxr-xr-x" after the type letter.
    std::uint32_t mode = 0;
    // Position i stands for bit 8 - i, so "-rw-r--r--" sets bits 8, 7, 5 and 2, which is 0644. A
    // text shorter than ten characters leaves the remaining bits clear.
    static const char letters[] = "rwxrwxrwx";
    for (int i = 0; i < 9 && i + 1 < text.size(); ++i) {
        if (text[i + 1] == letters[i]) {
            mode |= 1u << (8 - i);
        }
    }
    return mode;
}

QString errorText(const QByteArray& errors) {
    QByteArray text = errors.trimmed();
    // Only what follows the first "ERROR:" is kept, without the lines before it; the cut at 400
    // bytes keeps a long report fit for a message.
    const qsizetype at = text.indexOf("ERROR:");
    if (at >= 0) {
        text = text.mid(at + 6).trimmed();
    }
    return QString::fromUtf8(text.left(400));
}

bool saysWrongPassword(const QByteArray& errors) {
    return errors.contains("Wrong password") || errors.contains("wrong password");
}

QByteArray passwordInput(const std::optional<QString>& password) {
    // No password means no input at all, while an empty one still sends its line end.
    return password ? password->toUtf8() + "\n" : QByteArray();
}

// An archive named by a full path never reads as a switch, and a list file after "--" would be
// taken for a name.
QString absolute(const QString& path) {
    return path.startsWith(QLatin1Char('/')) ? path : QStringLiteral("./") + path;
}

bool stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// Kills the program when a stop is asked for while it runs.
class StopWatch {
public:
    // The flag is polled from a thread of its own because the caller is blocked reading the
    // program's output. Without a flag no thread is started. The watch has to be declared after
    // the process, so that it is destroyed, and its thread joined, while the process still exists.
    StopWatch(platform::PipedProcess& process, const std::atomic<bool>* stop)
        : process_(process), stop_(stop) {
        if (stop_ != nullptr) {
            thread_ = std::thread([this] {
                while (!done_.load()) {
                    if (stop_->load()) {
                        process_.kill();
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            });
        }
    }
    ~StopWatch() {
        // Must come before join(), or the thread would go on polling and join() would not return.
        // The wait is about one 50 ms sleep at most.
        done_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

private:
    platform::PipedProcess& process_;
    const std::atomic<bool>* stop_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

SevenZip::Result started(int error) {
    SevenZip::Result result;
    // Callers also pass ENOENT when program() finds nothing, so both ways of not finding 7-Zip
    // give the same status and text.
    result.status = error == ENOENT ? SevenZip::Status::Missing : SevenZip::Status::Failed;
    result.error =
        error == ENOENT
            ? platform::Texts::current().text("7-Zip (the 7zip package) is not installed.")
            : platform::Texts::current().text("7-Zip could not be started.");
    return result;
}

} // namespace

QString SevenZip::program() {
    // 7zz is preferred; 7z is looked for only when it is not on the search path.
    for (const char* name : {"7zz", "7z"}) {
        QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty()) {
            return found;
        }
    }
    return QString();
}

std::vector<SevenZip::Item> SevenZip::parseListing(const QByteArray& text) {
    std::vector<Item> items;
    Item current;
    bool inItem = false;
    // Closes the item being read and resets the state; called at each "Path = " line and once at
    // the end. Items with an empty path are dropped.
    const auto flush = [&] {
        if (inItem && !current.path.isEmpty()) {
            items.push_back(current);
        }
        current = Item();
        inItem = false;
    };
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
        const qsizetype eq = line.indexOf(" = ");
        // Tested before the general key split, so a name may itself contain " = ": "Path = a = b"
        // gives "a = b". Lines before the first path belong to no item and are passed over.
        if (line.startsWith("Path = ")) {
            flush();
            inItem = true;
            current.path = line.mid(7);
            continue;
        }
        if (!inItem || eq < 0) {
            continue;
        }
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 3);
        if (key == "Size") {
            current.size = value.toULongLong();
        } else if (key == "Modified" && value.size() >= 19) {
            QDateTime t = QDateTime::fromString(QString::fromLatin1(value.left(19)),
                                                QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // The text was parsed as local time; this relabels the same clock reading as UTC,
            // matching the TZ=UTC the program ran with.
            t.setTimeSpec(Qt::UTC);
            // The fraction starts after the dot at position 19 and is padded on the right: ".5"
            // becomes "500", so 500 ms, and of ".1234567" only "123" counts.
            const int ms = value.size() > 20 ? value.mid(20, 3).leftJustified(3, '0').toInt() : 0;
            current.mtimeMs = t.toMSecsSinceEpoch() + ms;
        } else if (key == "Attributes") {
            // "D drwxr-xr-x" splits into Windows letters and a Unix mode. When the second part is
            // missing or too short, the mode falls back to 0755 for a folder and 0644 for the
            // rest.
            const qsizetype space = value.indexOf(' ');
            const QByteArray windows = space < 0 ? value : value.left(space);
            const QByteArray unix = space < 0 ? QByteArray() : value.mid(space + 1);
            current.folder = windows.contains('D') || unix.startsWith('d');
            current.link = unix.startsWith('l');
            if (unix.size() >= 10) {
                current.mode = modeFromText(unix);
            } else {
                current.mode = current.folder ? 0755 : 0644;
            }
        } else if (key == "Encrypted") {
            current.encrypted = value == "+";
        } else if (key == "Folder") {
            // Adds to what the attributes said, so "Folder = -" does not take back a folder
            // already recognised there.
            current.folder = current.folder || value == "+";
        }
    }
    // The last item has no following "Path = " line to close it.
    flush();
    return items;
}

SevenZip::ListResult SevenZip::list(const QString& archive,
                                    const std::optional<QString>& password) {
    ListResult out;
    const QString exe = program();
    if (exe.isEmpty()) {
        const Result r = started(ENOENT);
        out.status = r.status;
        out.error = r.error;
        return out;
    }
    platform::PipedProcess process;
    if (const int error =
            process.start({exe, QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"),
                           QStringLiteral("-sccUTF-8"), absolute(archive)},
                          Environment)) {
        const Result r = started(error);
        out.status = r.status;
        out.error = r.error;
        return out;
    }
    // Without a password the input ends at once: 7-Zip then stops instead of waiting.
    process.writeInput(passwordInput(password));
    process.closeInput();
    const QByteArray text = process.readAllOutput();
    const int status = process.finish();
    if (status == 0) {
        out.status = Status::Ok;
        out.items = parseListing(text);
        return out;
    }
    // With no password given, exit status 255 or a prompt in the output is read as the program
    // having wanted one. The same "wrong password" message below means NeedsPassword or
    // WrongPassword, depending on whether one was sent.
    if (!password && (status == 255 || text.contains("Enter password"))) {
        out.status = Status::NeedsPassword;
    } else if (saysWrongPassword(process.errorOutput())) {
        out.status = password ? Status::WrongPassword : Status::NeedsPassword;
    } else {
        out.status = Status::Failed;
        out.error = errorText(process.errorOutput());
    }
    return out;
}

SevenZip::Result SevenZip::extract(const QString& archive, const std::optional<QString>& password,
                                   const std::vector<QByteArray>& paths,
                                   const std::vector<std::uint64_t>& sizes, const Sink& sink,
                                   const std::atomic<bool>* stop) {
    Result out;
    const QString exe = program();
    if (exe.isEmpty()) {
        return started(ENOENT);
    }
    if (paths.empty()) {
        out.status = Status::Ok;
        return out;
    }
    // The names go in a list file: a command line has a length limit, and 7-Zip reads names
    // there as they are, with wildcards off.
    PrivateCopy scratch;
    const QString listPath = scratch.folder() + QStringLiteral("/names");
    {
        // The inner block closes the file, and with that flushes the names, before the program
        // starts.
        QFile list(listPath);
        if (!scratch.valid() || !list.open(QIODevice::WriteOnly)) {
            out.error = platform::Texts::current().text("The list of names could not be written.");
            return out;
        }
        for (const QByteArray& p : paths) {
            list.write(p + '\n');
        }
    }
    platform::PipedProcess process;
    if (const int error =
            process.start({exe, QStringLiteral("x"), QStringLiteral("-so"), QStringLiteral("-spd"),
                           QStringLiteral("-sccUTF-8"), QStringLiteral("-scsUTF-8"),
                           QStringLiteral("-y"), absolute(archive), QLatin1Char('@') + listPath},
                          Environment)) {
        return started(error);
    }
    process.writeInput(passwordInput(password));
    process.closeInput();
    const StopWatch watch(process, stop);
    std::size_t file = 0;
    // The output has no marks between files, so sizes must be in the order the program writes
    // them. With sizes {3, 0, 2} and five bytes read, the sink gets 3 bytes for file 0 and its
    // end, the end of file 1, then 2 bytes for file 2 and its end. An end is a call with a null
    // pointer and size 0.
    std::uint64_t left = sizes.empty() ? 0 : sizes[0];
    bool wanted = true;
    const auto endFiles = [&] {
        // Files with nothing (left) in them end here.
        while (file < sizes.size() && left == 0) {
            if (wanted && !sink(file, nullptr, 0)) {
                wanted = false;
            }
            ++file;
            left = file < sizes.size() ? sizes[file] : 0;
        }
    };
    // Empty files at the front end before any data arrives; otherwise left would be 0 and the loop
    // below could not advance.
    endFiles();
    std::vector<char> buffer(std::size_t(1) << 20);
    // Reads on to the end even when the files are complete, so the program is not held up by a
    // full pipe; bytes beyond the last size are ignored.
    for (;;) {
        const qsizetype n = process.readOutput(buffer.data(), qsizetype(buffer.size()));
        if (n <= 0) {
            break;
        }
        qsizetype at = 0;
        while (at < n && file < sizes.size()) {
            const std::uint64_t take = std::min<std::uint64_t>(left, std::uint64_t(n - at));
            if (wanted && !sink(file, buffer.data() + at, std::size_t(take))) {
                // The sink is not called again after it refuses, but the bytes already in the
                // buffer are still counted off.
                wanted = false;
                process.kill();
            }
            at += qsizetype(take);
            left -= take;
            endFiles();
        }
    }
    const int status = process.finish();
    // Comes before the other checks, as a killed program also leaves a failing status and cut-off
    // output, which would be reported as an error.
    if (stopped(stop) || !wanted) {
        out.status = Status::Cancelled;
        return out;
    }
    if (saysWrongPassword(process.errorOutput())) {
        out.status = password ? Status::WrongPassword : Status::NeedsPassword;
        return out;
    }
    // Output that falls short of the announced sizes is a failure even when the exit status is 0.
    if (status != 0 || file < sizes.size()) {
        if (!password && status == 255) {
            out.status = Status::NeedsPassword;
            return out;
        }
        out.error = errorText(process.errorOutput());
        if (out.error.isEmpty()) {
            out.error = platform::Texts::current().text("7-Zip ended before all data was read.");
        }
        return out;
    }
    out.status = Status::Ok;
    return out;
}

SevenZip::Result SevenZip::pack(const QString& output, const QString& folder,
                                const QStringList& names, int level,
                                const std::optional<QString>& password,
                                const std::function<void(int percent)>& progress,
                                const std::atomic<bool>* stop) {
    Result out;
    const QString exe = program();
    if (exe.isEmpty()) {
        return started(ENOENT);
    }
    // The level is brought into 0 to 9, so -1 becomes 0 and 12 becomes 9. Links are stored as
    // links (-snl), and the -bs switches send progress to standard output, errors to standard
    // error and drop the normal messages, so the loop below reads progress only.
    QStringList argv = {exe,
                        QStringLiteral("a"),
                        QStringLiteral("-t7z"),
                        QStringLiteral("-mx=%1").arg(std::clamp(level, 0, 9)),
                        QStringLiteral("-spd"),
                        QStringLiteral("-snl"),
                        QStringLiteral("-sccUTF-8"),
                        QStringLiteral("-bsp1"),
                        QStringLiteral("-bso0"),
                        QStringLiteral("-bse2")};
    if (password) {
        // -p carries no value: the password goes through the input and stays off the command line,
        // which other processes can see. -mhe=on encrypts the names as well.
        argv << QStringLiteral("-p") << QStringLiteral("-mhe=on");
    }
    argv << QStringLiteral("--") << output;
    for (const QString& name : names) {
        // Names are relative to folder, where the program is started, so "./" still names the same
        // item.
        argv << (name.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + name : name);
    }
    platform::PipedProcess process;
    if (const int error = process.start(argv, Environment, folder)) {
        return started(error);
    }
    process.writeInput(passwordInput(password));
    process.closeInput();
    const StopWatch watch(process, stop);
    char buffer[4096];
    QByteArray pending;
    for (;;) {
        const qsizetype n = process.readOutput(buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        pending.append(buffer, n);
        // The progress line is rewritten with backspaces: the last "NN%" counts.
        const qsizetype percent = pending.lastIndexOf('%');
        if (percent > 0 && progress) {
            qsizetype start = percent;
            // Walks back over the digits before the sign: "12% 45%" reports 45. The same value may
            // be reported more than once.
            while (start > 0 && pending[start - 1] >= '0' && pending[start - 1] <= '9') {
                --start;
            }
            if (start < percent) {
                progress(pending.mid(start, percent - start).toInt());
            }
        }
        if (pending.size() > 4096) {
            // Keeps the buffer small, while the tail still joins a number split between two reads,
            // such as "4" and then "5%".
            pending = pending.right(64);
        }
    }
    const int status = process.finish();
    // As in extract(), a stop outranks the exit status, since killing the program makes that fail
    // too.
    if (stopped(stop)) {
        out.status = Status::Cancelled;
        return out;
    }
    if (status != 0) {
        out.error = errorText(process.errorOutput());
        return out;
    }
    out.status = Status::Ok;
    return out;
}

} // namespace archivefs
