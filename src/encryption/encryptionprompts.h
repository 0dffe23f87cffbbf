#pragma once
// The fixed texts of the encryption window, in English or Hungarian by the interface
// language. "\r" separates lines; message boxes show it as a line break.
#include <QString>

namespace encryption {

class EncryptionPrompts {
public:
    // The selection held no file to encrypt.
    static QString noFilesSelected(bool english);
    // The question before an Encrypt or Decrypt run over fileCount files.
    static QString confirmation(int fileCount, bool english);
    // The question before a stop.
    static QString stopWarning(bool english);
};

} // namespace encryption
