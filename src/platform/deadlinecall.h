#pragma once
// A command's call into a file system that may not answer, made for a window. The call runs on
// a worker under runWithDeadline. The window's thread waits for it only a moment, so that on a
// drive that answers the command ends before the next key is handled, as if it had run there;
// otherwise the window goes on and the answer comes later, queued to the window's thread, or
// the call misses its deadline and the command says that the drive does not answer. Answers
// are tagged with a generation: a newer call of the same DeadlineCall, forget() or destroying
// it drops the answer of the call before.
#include "platform/deadline.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class DeadlineCall : public QObject {
    Q_OBJECT
public:
    // How long a command waits for a drive before it says that the drive does not answer.
    static constexpr std::chrono::milliseconds Deadline{2000};
    // How long the window's thread waits before it goes on without the answer.
    static constexpr std::chrono::milliseconds Moment{100};

    explicit DeadlineCall(QObject* parent = nullptr);
    ~DeadlineCall() override;

    // The call of owner's command named name, made on first use (a child of owner): for
    // commands that are functions rather than objects.
    static DeadlineCall& of(QObject& owner, const QString& name);

    // Runs work, which touches path, on a worker. done gets work's result, or nothing when the
    // call missed its deadline (or an earlier call for the drive of path is still stuck); it
    // runs on this object's thread, at once when the answer came within a moment, else from
    // the event loop. work must own what it uses: it may run on after the deadline, and after
    // this object is gone.
    template <typename Result>
    void start(const QString& path, std::function<Result()> work,
               std::function<void(std::optional<Result>)> done) {
        auto result = std::make_shared<std::optional<Result>>();
        run(
            driveOf(path), [result, work = std::move(work)] { *result = work(); },
            [result, done = std::move(done)](bool inTime) {
                done(inTime ? std::move(*result) : std::nullopt);
            });
    }

    // For start-up, before there is a window to go on with: work, which touches path, run on
    // a worker and waited for as long as the deadline allows; nothing when it missed it.
    template <typename Result>
    static std::optional<Result> waitFor(const QString& path, std::function<Result()> work) {
        auto result = std::make_shared<std::optional<Result>>();
        if (!runWithDeadline(driveOf(path), Deadline,
                             [result, work = std::move(work)] { *result = work(); })) {
            return std::nullopt;
        }
        return *result;
    }

    // When a call started now misses its deadline. Work that would start something after a
    // slow first step (a program, a copy) asks isPast() in between: the user has been told
    // that nothing was done by then.
    static std::chrono::steady_clock::time_point deadlineFromNow() {
        return std::chrono::steady_clock::now() + Deadline;
    }
    static bool isPast(std::chrono::steady_clock::time_point deadline) {
        return std::chrono::steady_clock::now() >= deadline;
    }

    // Drops the answer under way, if any.
    void forget();
    // Whether an answer is awaited.
    bool waiting() const { return bool(done_); }
    // Whether any DeadlineCall awaits an answer (tests wait for the commands to end).
    static bool anyWaiting();

    // The mount point of the drive that holds path, by the system's mount table: the key of
    // the calls that touch it (one stuck call makes the others give up at once).
    static QString driveOf(const QString& path);

    // The message of a command whose drive did not answer: drive is its mount point (or the
    // path the command was given). English or Hungarian.
    static QString notAnsweringText(const QString& drive, bool english);

private:
    struct Answer;

    void run(const QString& key, std::function<void()> work, std::function<void(bool)> done);
    void deliver(unsigned generation, bool inTime);
    // Sets the answer awaited (or none), keeping the count of anyWaiting().
    void await(std::function<void(bool)> done);

    unsigned generation_ = 0;
    std::function<void(bool)> done_;
};

} // namespace platform
