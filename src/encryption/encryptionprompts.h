#pragma once
// The fixed texts of the encryption window, in English or Hungarian by the interface
// language. "\r" separates lines; message boxes show it as a line break.
#include <QString>
#include <QStringList>

namespace encryption {

class EncryptionPrompts {
public:
    // The selection held no file to encrypt.
    static QString noFilesSelected(bool english);
    // The question before an Encrypt or Decrypt run over fileCount files.
    static QString confirmation(int fileCount, bool english);
    // The question before a stop.
    static QString stopWarning(bool english);
    // The label of the second password field, and the refusal when the two differ.
    static QString repeatLabel(bool english);
    static QString passwordsDiffer(bool english);
    // Decrypting: the question about files that carry no password check (Yes, No, Cancel).
    static QString uncheckedQuestion(const QStringList& paths, bool english);
    // The closing box's headings of the files left as they were for lack of a password
    // check, and of the files the format cannot fully protect.
    static QString uncheckedSkipped(bool english);
    static QString notFullyProtected(bool english);
};

} // namespace encryption
