#include "console/utf8length.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define TANDREL_UTF8_AVX2 1 // where the processor has it
#endif

namespace console {

namespace {

// One byte of output's share of the decoded length: a byte that begins a character is one
// unit, a lead byte of a character beyond U+FFFF one more, and a LF right after a CR nothing
// (the CR already was the line end).
qint64 lengthOneByOne(QByteArrayView bytes, bool afterCr) {
    if (!bytes.isValidUtf8()) {
        return -1;
    }
    qint64 length = 0;
    bool cr = afterCr;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        length += (byte & 0xC0) != 0x80 ? 1 : 0;
        length += byte >= 0xF0 ? 1 : 0;
        length -= byte == '\n' && cr ? 1 : 0;
        cr = byte == '\r';
    }
    return length;
}

#ifdef TANDREL_UTF8_AVX2

// Thirty-two bytes at a time. The validation is the lookup method of Keiser and Lemire
// ("Validating UTF-8 in less than one instruction per byte", 2021): three table lookups by the
// nibbles of each byte and the byte before it flag every error of a two-byte window, and the
// bytes two and three back tell where a third or fourth byte of a character is due.
constexpr char bits(int value) {
    return static_cast<char>(value);
}

constexpr int TooShort = 1 << 0;  // a lead byte not followed by a continuation byte
constexpr int TooLong = 1 << 1;   // a continuation byte after an ASCII one
constexpr int Overlong3 = 1 << 2; // E0 followed by 80-9F
constexpr int TooLarge = 1 << 3;  // beyond U+10FFFF
constexpr int Surrogate = 1 << 4; // ED followed by A0-BF
constexpr int Overlong2 = 1 << 5; // C0 or C1
constexpr int TooLarge1000 = 1 << 6;
constexpr int Overlong4 = 1 << 6; // F0 followed by 80-8F
constexpr int TwoConts = 1 << 7;  // two continuation bytes: right only inside a long character
constexpr int Carry = TooShort | TooLong | TwoConts;

struct Tables {
    __m128i firstHigh;
    __m128i firstLow;
    __m128i secondHigh;
};

// The three tables, by the high and the low nibble of the byte before and the high nibble of
// the byte itself.
Tables lookupTables() {
    return Tables{
        _mm_setr_epi8(bits(TooLong), bits(TooLong), bits(TooLong), bits(TooLong), bits(TooLong),
                      bits(TooLong), bits(TooLong), bits(TooLong), bits(TwoConts), bits(TwoConts),
                      bits(TwoConts), bits(TwoConts), bits(TooShort | Overlong2), bits(TooShort),
                      bits(TooShort | Overlong3 | Surrogate),
                      bits(TooShort | TooLarge | TooLarge1000 | Overlong4)),
        _mm_setr_epi8(bits(Carry | Overlong3 | Overlong2 | Overlong4), bits(Carry | Overlong2),
                      bits(Carry), bits(Carry), bits(Carry | TooLarge),
                      bits(Carry | TooLarge | TooLarge1000), bits(Carry | TooLarge | TooLarge1000),
                      bits(Carry | TooLarge | TooLarge1000), bits(Carry | TooLarge | TooLarge1000),
                      bits(Carry | TooLarge | TooLarge1000), bits(Carry | TooLarge | TooLarge1000),
                      bits(Carry | TooLarge | TooLarge1000), bits(Carry | TooLarge | TooLarge1000),
                      bits(Carry | TooLarge | TooLarge1000 | Surrogate),
                      bits(Carry | TooLarge | TooLarge1000), bits(Carry | TooLarge | TooLarge1000)),
        _mm_setr_epi8(bits(TooShort), bits(TooShort), bits(TooShort), bits(TooShort),
                      bits(TooShort), bits(TooShort), bits(TooShort), bits(TooShort),
                      bits(TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge1000 | Overlong4),
                      bits(TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge),
                      bits(TooLong | Overlong2 | TwoConts | Surrogate | TooLarge),
                      bits(TooLong | Overlong2 | TwoConts | Surrogate | TooLarge), bits(TooShort),
                      bits(TooShort), bits(TooShort), bits(TooShort)),
    };
}

struct WideTables {
    __m256i firstHigh;
    __m256i firstLow;
    __m256i secondHigh;
};

// The bytes of input moved back by count (1 to 3), the end of previous moving in.
template <int count>
__attribute__((target("avx2"))) inline __m256i before(__m256i input, __m256i previous) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - count);
}

__attribute__((target("avx2"))) inline __m256i errorsOf(__m256i input, __m256i previous,
                                                        const WideTables& tables) {
    const __m256i low4 = _mm256_set1_epi8(0x0F);
    const __m256i prev1 = before<1>(input, previous);
    const __m256i firstHigh =
        _mm256_shuffle_epi8(tables.firstHigh, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), low4));
    const __m256i firstLow = _mm256_shuffle_epi8(tables.firstLow, _mm256_and_si256(prev1, low4));
    const __m256i secondHigh =
        _mm256_shuffle_epi8(tables.secondHigh, _mm256_and_si256(_mm256_srli_epi16(input, 4), low4));
    const __m256i special = _mm256_and_si256(_mm256_and_si256(firstHigh, firstLow), secondHigh);
    const __m256i third =
        _mm256_subs_epu8(before<2>(input, previous), _mm256_set1_epi8(bits(0xE0 - 0x80)));
    const __m256i fourth =
        _mm256_subs_epu8(before<3>(input, previous), _mm256_set1_epi8(bits(0xF0 - 0x80)));
    const __m256i due =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(bits(0x80)));
    return _mm256_xor_si256(due, special);
}

__attribute__((target("avx2"))) qint64 lengthAvx2(const unsigned char* data, qsizetype size,
                                                  bool afterCr) {
    const Tables narrow = lookupTables();
    const WideTables tables{_mm256_broadcastsi128_si256(narrow.firstHigh),
                            _mm256_broadcastsi128_si256(narrow.firstLow),
                            _mm256_broadcastsi128_si256(narrow.secondHigh)};
    const __m256i zero = _mm256_setzero_si256();
    const __m256i notContinuation = _mm256_set1_epi8(bits(0xBF));
    const __m256i fourByteLead = _mm256_set1_epi8(bits(0xF0));
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    __m256i previous = afterCr ? _mm256_set_epi8('\r', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
                               : zero;
    __m256i errors = zero;
    __m256i counts = zero;
    __m256i sums = zero;
    int blocks = 0;
    qsizetype padding = 0;
    for (qsizetype at = 0; at < size; at += 32) {
        __m256i input;
        if (size - at >= 32) {
            input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
        } else {
            alignas(32) unsigned char last[32] = {};
            for (qsizetype i = at; i < size; ++i) {
                last[i - at] = data[i];
            }
            padding = 32 - (size - at);
            input = _mm256_load_si256(reinterpret_cast<const __m256i*>(last));
        }
        // Bytes below 0x80 throughout, here and in the block before: nothing to check.
        if (_mm256_movemask_epi8(_mm256_or_si256(input, previous)) != 0) {
            errors = _mm256_or_si256(errors, errorsOf(input, previous, tables));
        }
        counts = _mm256_sub_epi8(counts, _mm256_cmpgt_epi8(input, notContinuation));
        counts =
            _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(_mm256_max_epu8(input, fourByteLead), input));
        counts = _mm256_add_epi8(
            counts, _mm256_and_si256(_mm256_cmpeq_epi8(input, lf),
                                     _mm256_cmpeq_epi8(before<1>(input, previous), cr)));
        previous = input;
        if (++blocks == 127) {
            sums = _mm256_add_epi64(sums, _mm256_sad_epu8(counts, zero));
            counts = zero;
            blocks = 0;
        }
    }
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(counts, zero));
    errors = _mm256_or_si256(errors, errorsOf(zero, previous, tables));
    if (!_mm256_testz_si256(errors, errors)) {
        return -1;
    }
    const __m128i half =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return _mm_cvtsi128_si64(half) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)) - padding;
}
#endif

} // namespace

qint64 Utf8Length::of(QByteArrayView bytes, bool afterCr) {
#ifdef TANDREL_UTF8_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        return lengthAvx2(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          afterCr);
    }
#endif
    return lengthOneByOne(bytes, afterCr);
}

} // namespace console
