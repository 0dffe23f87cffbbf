#pragma once
// Checking a checksum file: File › Verify checksum file (Ctrl+Shift+K) on the file under the
// active panel's cursor, and Enter (or a double click) on a file whose name says it is one
// (".md5", ".sha256", "SHA256SUMS", ...). Shift+Enter opens such a file with its application,
// as Enter did before; F3 and F4 view and edit it as any file.
#include <QObject>
#include <functional>

class MainForm;
class QAction;
class VerifyForm;

class VerifyCommand : public QObject {
    Q_OBJECT
public:
    explicit VerifyCommand(MainForm& form);

    QAction* action = nullptr;
    // Shows the window modally; tests look at it and answer here.
    std::function<int(VerifyForm& window)> execWindow;

    // The checksum file under the active panel's cursor.
    void run();
    // Checks the checksum file at path in the window.
    void verify(const QString& path);

private:
    void retranslate();

    MainForm& form_;
};
