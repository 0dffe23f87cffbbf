#include "search/folderpattern.h"

#include "platform/texts.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

struct FolderPattern::Code {
    pcre2_code* code = nullptr;
    pcre2_match_data* match = nullptr;
    ~Code() {
        pcre2_match_data_free(match);
        pcre2_code_free(code);
    }
};

QByteArray FolderPattern::upperAscii(QByteArrayView bytes) {
    QByteArray result(bytes.data(), bytes.size());
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return result;
}

FolderPattern::FolderPattern(const QString& searchText) {
    const QByteArray pattern = upperAscii(searchText.toUtf8());
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    auto code = std::make_unique<Code>();
    code->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()),
                      PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &errorCode, &errorOffset, nullptr);
    if (code->code == nullptr) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(errorCode, buffer, sizeof buffer);
        error_ = platform::Texts::current()
                     .text("Error in regular expression at offset %1: %2")
                     .arg(qulonglong(errorOffset))
                     .arg(QString::fromUtf8(reinterpret_cast<const char*>(buffer)));
        return;
    }
    code->match = pcre2_match_data_create_from_pattern(code->code, nullptr);
    code_ = std::move(code);
}

FolderPattern::~FolderPattern() = default;

bool FolderPattern::matches(QByteArrayView path) const {
    if (code_ == nullptr) {
        return false;
    }
    subject_.resize(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char c = path[i];
        subject_[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject_.constData()),
                       PCRE2_SIZE(subject_.size()), 0, PCRE2_NOTEMPTY, code_->match, nullptr) >= 0;
}
