#define VXTOOL_BUILDING
#include "vxtool.h"

uint32_t LVxRot32(uint32_t value, int32_t count) {
    /* The mask is the count modulo 32 for negative counts as well (two's complement). */
    const unsigned n = (unsigned)count & 31u;
    return n == 0 ? value : (value << n) | (value >> (32u - n));
}

uint32_t RVxRot32(uint32_t value, int32_t count) {
    const unsigned n = (unsigned)count & 31u;
    return n == 0 ? value : (value >> n) | (value << (32u - n));
}

int32_t XVxorBlock(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    /* Byte by byte in increasing order, so out may be the same buffer as a or b. */
    for (int32_t i = 0; i < count; ++i) {
        out[i] = (uint8_t)(a[i] ^ b[i]);
    }
    return count;
}

void IVxncBlock(uint8_t* block, int32_t length) {
    for (int32_t i = length - 1; i >= 0; --i) {
        if (++block[i] != 0) {
            return;
        }
    }
}
