#pragma once
// How fast received bytes reach their reader: the layer's receive path
// against a plain read() loop on the same pseudo-terminal pair.
#include "bench/layer_client.h"

// Rounds of Bytes each; the layer's handler takes every announced batch
// with GetBlock, or byte by byte with GetChar.
void RunReceiveBench(int Rounds, size_t Bytes, Delivery How, bool ByteByByte);
