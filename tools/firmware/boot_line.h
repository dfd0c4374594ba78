#pragma once
// The boot loader's fixed line settings: 38400 baud, 8 data bits, no
// parity, 1 stop bit.
class TCustomComPort;

// Sets them on Port; an open port takes them at once, once what is queued
// has left at the old settings. Raises the layer's exception when the line
// refuses them.
void SetBootLoaderLine(TCustomComPort& Port);
