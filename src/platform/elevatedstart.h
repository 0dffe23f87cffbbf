#pragma once
// Restarting this program as administrator without leaving the user windowless: the elevated
// instance gets a ready file on its command line and creates it once its window is up; the
// user's instance watches for that file and for pkexec's exit, without blocking its event
// loop, and learns either that the new instance runs or why it never came up (pkexec's exit
// code: 126 cancelled, 127 not authorised or failed).
//
// The ready file lives in a folder of the user's own runtime folder that only the user may
// enter (0700), so no other user can create it in the elevated instance's place.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <memory>

namespace platform {

class ElevatedStart : public QObject {
    Q_OBJECT
public:
    // The command-line option that carries the ready file.
    static constexpr const char* Option = "--ready-file=";
    // pkexec's exit codes.
    static constexpr int Cancelled = 126;
    static constexpr int NotAuthorised = 127;

    explicit ElevatedStart(QObject* parent = nullptr);
    // Removes the ready file; a started instance keeps running.
    ~ElevatedStart() override;
    ElevatedStart(const ElevatedStart&) = delete;
    ElevatedStart& operator=(const ElevatedStart&) = delete;

    // Picks a new ready file in the private folder, making the folder when needed. Returns 0 or
    // an errno value (EPERM when the folder exists but is not private to the user).
    int prepare();
    QString readyFile() const { return readyFile_; }

    // Starts argv (pkexec and its arguments, which carry the ready file) in folder and begins
    // watching. Returns 0 or an errno value.
    int start(const QStringList& argv, const QString& folder);

    // In the elevated instance: tells the waiting one that this instance's window is up.
    // Creates the file, never following a link and never replacing one. Returns 0 or an errno
    // value.
    static int signalReady(const QString& readyFile);

Q_SIGNALS:
    // The elevated instance is up.
    void running();
    // The command ended before the elevated instance was up: its exit code, -1 when a signal
    // ended it.
    void ended(int exitCode);

private:
    void poll();

    QString readyFile_;
    QTimer timer_;
    // Set by the reaping thread: the wait status once the command ended, else -1.
    std::shared_ptr<std::atomic<int>> status_;
};

} // namespace platform
