#pragma once
// Moving bytes through a SerialDevice in tests, each with a deadline.
#include "platform/serial_device.h"

#include <chrono>
#include <string>
#include <string_view>

// Up to count bytes, or what came before the limit.
std::string ReadDevice(SerialDevice& dev, size_t count, std::chrono::milliseconds limit);
// False when the device refused or did not take every byte within a few seconds.
bool WriteDevice(SerialDevice& dev, std::string_view bytes);
