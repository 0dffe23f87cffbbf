#pragma once
#include <QString>
#include <exception>
#include <stdexcept>

namespace archive {

// An error of the zip container: the message for the user and, when a system call failed,
// the errno captured right there.
class ZipError : public std::runtime_error {
public:
    explicit ZipError(const QString& message, int systemError = 0);

    QString message() const { return message_; }
    int systemError() const { return systemError_; }
    // The system's text for systemError(), empty when there is none.
    QString systemText() const;

private:
    QString message_;
    int systemError_;
};

// The user stopped the run: ends the operation without a message.
class ZipAbort : public std::exception {
public:
    const char* what() const noexcept override { return "aborted"; }
};

} // namespace archive
