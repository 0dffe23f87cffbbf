#pragma once
// Messages of the console window, the tools toolbar, the command line and the terminal, in
// English or Hungarian.
#include <QString>
#include <QStringList>

namespace console {

class ConsoleTexts {
public:
    explicit ConsoleTexts(bool english) : english_(english) {}

    // The line above the output when its front was dropped.
    QString droppedLine(qint64 characters, qsizetype limit) const;
    // A run list that could not be loaded: name and reason.
    QString listUnreadable(const QString& name, const QString& reason) const;
    QString tooLarge(qint64 limit) const;
    QString notText() const;
    QString notRegularFile() const;
    // The folder a command should run in is gone.
    QString folderGone(const QString& folder, int error) const;
    // No program of a tool could be started; tried lists them, error adds the system's reason.
    QString toolNotInstalled(const QStringList& tried, int error) const;
    QString terminalNotInstalled(const QStringList& tried, int error) const;
    // A program that opens in a terminal is not installed, or no terminal is.
    QString programNotInstalled(const QString& program) const;

private:
    bool english_;
};

} // namespace console
