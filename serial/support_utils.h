#pragma once
// Small helpers of the serial layer's support unit.
#include <cstddef>
#include <cstdint>

// Waits until the layer's millisecond clock has advanced by at least MS;
// the user-interface loop does not turn meanwhile.
void DelayMS(int64_t MS);

// P advanced by Offset bytes.
inline void* GetPtr(void* P, ptrdiff_t Offset) { return static_cast<uint8_t*>(P) + Offset; }

// Inverts every bit of the first Len bytes of Buf.
void NotBuffer(void* Buf, size_t Len);
