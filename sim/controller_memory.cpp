/*
 * Serves function 3 and 6 requests for a controller's parameter image, unlock register and
 * calibration range, and passes all other addresses to the station's ordinary register answers.
 * Read, Write and AfterWrite share the station's ControllerMemory: an accepted unlock write sets
 * Unlocked, and AfterWrite clears it after every other write.
 */
#include "sim/controller_memory.h"

#include "sim/station.h"

ImageRegister* ControllerMemory::Image(uint16_t Register) {
    for (ImageRegister& image : Images)
        if (image.Register == Register) return &image;
    return nullptr;
}

namespace {
std::optional<Pdu> Read(Station& St, const Pdu& Request) {
    ImageRegister* image = St.Memory().Image(WordAt(Request.Data, 0));
    if (!image) return ReadRegistersAnswer(St, Request);
    // One word at a time only: any other count or request length is refused here, not passed on to
    // the register file.
    if (Request.Data.size() != 4 || WordAt(Request.Data, 2) != 1)
        return ExceptionPdu(Request.Function, modbus_error::IllegalValue);
    Pdu answer{Request.Function, {2}};
    AppendWord(answer.Data,
               static_cast<uint16_t>(image->Index << 8 | St.Memory().Parameters.Byte(St.Registers(), image->Index)));
    // Index is a uint8_t, so it wraps from 255 to 0; Index 5 with image byte 0x3C answers 0x053C
    // and leaves Index at 6.
    ++image->Index;
    return answer;
}

std::optional<Pdu> Write(Station& St, const Pdu& Request) {
    ControllerMemory& memory = St.Memory();
    const uint16_t address = WordAt(Request.Data, 0);
    const uint16_t value = WordAt(Request.Data, 2);
    if (Request.Data.size() != 4) return ExceptionPdu(Request.Function, modbus_error::IllegalValue);
    if (memory.UnlockRegister != 0 && address == memory.UnlockRegister) {
        // The register keeps its value; only the unlock value is taken.
        if (value != SimUnlockValue) return ExceptionPdu(Request.Function, modbus_error::IllegalValue);
        memory.Unlocked = true;
        return Request;
    }
    const bool calibration = address >= memory.CalibrationFirst && address <= memory.CalibrationLast;
    if (calibration && !memory.Unlocked) return ExceptionPdu(Request.Function, modbus_error::IllegalValue);
    ImageRegister* image = memory.Image(address);
    if (!image) {
        const std::optional<uint16_t> kept = memory.Parameters.Kept(address, value);
        if (!kept) return ExceptionPdu(Request.Function, modbus_error::IllegalValue);
        std::optional<Pdu> answer = WriteRegisterAnswer(St, Request);
        // Only an echo means the register file took the write; the register then holds the value
        // Kept gives, which may differ from the one sent.
        if (answer == Request) St.Registers().Set(address, *kept);
        return answer;
    }
    if (!image->Writable) return ExceptionPdu(Request.Function, modbus_error::IllegalAddress);
    if (!memory.Unlocked) return ExceptionPdu(Request.Function, modbus_error::IllegalValue);
    // The high byte picks the image byte and the low byte is its new value: 0x0A1F stores 0x1F at
    // index 0x0A.
    memory.Parameters.Store(St.Registers(), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF));
    return Request;
}
}  // namespace

void ControllerMemory::AfterWrite(const Pdu& Request, const std::optional<Pdu>& Answer) {
    // An exception answer never equals the request, so a refused unlock attempt locks the
    // controller too.
    const bool unlockTaken = UnlockRegister != 0 && WordAt(Request.Data, 0) == UnlockRegister && Answer == Request;
    if (!unlockTaken) Unlocked = false;
}

void ServeControllerMemory(Station& S) {
    S.SetHandler(modbus_function::ReadRegisters, Read);
    S.SetHandler(modbus_function::WriteRegister, Write);
}
