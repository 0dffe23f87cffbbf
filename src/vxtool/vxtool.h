#ifndef VXTOOL_H
#define VXTOOL_H
/* libvxtool: 32-bit rotations, a block xor and a big-endian counter increment.
 * Plain values and caller-owned buffers only; the library keeps no state. */
#include <stdint.h>

#if defined(VXTOOL_BUILDING)
#define VXTOOL_EXPORT __attribute__((visibility("default")))
#else
#define VXTOOL_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* value rotated left by (count mod 32) bit positions. */
VXTOOL_EXPORT uint32_t LVxRot32(uint32_t value, int32_t count);
/* value rotated right by (count mod 32) bit positions. */
VXTOOL_EXPORT uint32_t RVxRot32(uint32_t value, int32_t count);
/* out[i] = a[i] ^ b[i] for i = 0 .. count-1 in increasing order; out may alias a or b.
 * Returns count, or 0 (writing nothing) when count <= 0. */
VXTOOL_EXPORT int32_t XVxorBlock(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t count);
/* Adds one to the big-endian counter block[0 .. length-1]; all 0xFF wraps to all zero.
 * length must be at least 1. */
VXTOOL_EXPORT void IVxncBlock(uint8_t* block, int32_t length);

#ifdef __cplusplus
}
#endif

#endif
