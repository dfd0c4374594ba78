#pragma once
// One Modbus request and its answer against a responder that answers at
// once: the layer, used as the tools use it, against a plain blocking client
// on the same pseudo-terminal pair.
#include "bench/layer_client.h"

void RunTurnaroundBench(int Rounds, int Exchanges, Delivery How);
