#pragma once
// The parameter monitor's constants: buffer sizes, time-outs, error codes,
// function codes and registers of the conversation, colours, and the texts
// of our own that the monitor tells the user.
#include <cstdint>

// Device slots 0-3; a slot number of 255 names none.
inline constexpr int SlotCount = 4;
inline constexpr uint16_t NoSlot = 255;

// Buffers.
inline constexpr int TxBufSize = 50;
inline constexpr int RxBufSize = 100;
// The most words a reply that fits in the receive buffer can carry.
inline constexpr int RxWordsSize = 48;
inline constexpr int ParameterBufferSize = 260;
// The controller's image in the parameter buffer; its trailer follows.
inline constexpr int ParameterImageBytes = 256;
inline constexpr int RampRawBufferSize = 1072;
inline constexpr int MenuItemCount = 93;
// Model 'G' PID sets 0-5 and AUTO.
inline constexpr int PidSetCount = 7;
// Samples a trend ring holds: at most this many pixel columns are drawn.
inline constexpr int TrendRingSize = 2000;
// The window height the monitor's layout is drawn for.
inline constexpr int MonitorDesignHeight = 658;

// Reply time-outs, in ticks of 55 ms.
inline constexpr int ReplyTicksRtu = 10;
inline constexpr int ReplyTicksAscii = 18;
inline constexpr int ReplyTicksAsciiBroadcast = 5;
inline constexpr int ReplyTicksAsciiWrite = 50;

// In RTU with two or more slots running, a request waits more than 20 ms
// after the previous exchange.
inline constexpr int RtuGapMs = 21;

// Failed exchanges in a row that stop a slot, or give up the request that
// keeps failing.
inline constexpr int ErrorLimit = 4;

// Communication error codes (CommErrorCode); 0 is a good exchange.
inline constexpr int CommErrFormat = 80;
inline constexpr int CommErrChecksum = 81;
inline constexpr int CommErrCommand = 82;
inline constexpr int CommErrTimeout = 83;
inline constexpr int CommErrCompare = 84;

// Function codes.
inline constexpr uint8_t FnRead = 0x03;
inline constexpr uint8_t FnWrite = 0x06;
inline constexpr uint8_t FnIdentify = 0x67;
inline constexpr uint8_t FnWrite68 = 0x68;
inline constexpr uint8_t FnReadException = 0x83;
inline constexpr uint8_t FnWriteException = 0x86;
inline constexpr uint8_t FnIdentifyException = 0xE7;
inline constexpr uint8_t FnWrite68Exception = 0xE8;
// The older model's answer to the identify function.
inline constexpr uint8_t FnOlderModel = 0x77;

// The unlock write: this value to the firmware-version register.
inline constexpr uint16_t UnlockValue = 0x7E51;
inline constexpr uint16_t UnlockRegisterA = 0x471B;
inline constexpr uint16_t UnlockRegister = 0x472A;

// Model 'C''s security registers: the level 0-3 register is this plus the
// level, key 1-3's this plus the key's index; each takes a password.
inline constexpr int SecurityLevelRegister = 0x106B;
inline constexpr int SecurityKeyRegister = 0x106E;

// Model letters; a slot whose model is not known yet holds ModelUnknown.
inline constexpr uint8_t ModelA = 'A';
inline constexpr uint8_t ModelB = 'B';
inline constexpr uint8_t ModelC = 'C';
inline constexpr uint8_t ModelG = 'G';
inline constexpr uint8_t ModelUnknown = 0xFF;
// A model 'C' below this security state is locked.
inline constexpr int SecurityUnlockedState = 4;

// Poll stages.
inline constexpr uint16_t StageIdentify = 0;
inline constexpr uint16_t StageDeviceInfo = 1;
inline constexpr uint16_t StageFirstLive = 2;
inline constexpr uint16_t StageProgram = 8;
inline constexpr uint16_t StageLastLive = 10;
inline constexpr uint16_t StageDecision = 11;
inline constexpr uint16_t StagePageFirst = 15;
inline constexpr uint16_t StagePageLast = 19;
inline constexpr uint16_t StageAdjustFirst = 25;
inline constexpr uint16_t StageAdjustLast = 26;
inline constexpr uint16_t StageLastG = 32;

// Parameter upload: answers, and the registers it reads. Models 'A', 'B'
// and 'C' step through their image behind one register.
inline constexpr uint16_t UploadRegisterA = 0x472F;
inline constexpr uint16_t UploadRegisterBC = 0x474C;
inline constexpr int UploadAnswers = 256;
// A controller steps round its image, an index with each answer: an index
// missed (its answer lost to a late one) comes round again, and twice round
// is enough to find every one.
inline constexpr int ImageReadsMost = 2 * UploadAnswers;
inline constexpr int UploadAnswersG = 108;
inline constexpr int UploadLowRegistersG = 60;
inline constexpr int UploadFirstRegisterG = 0x1001;
inline constexpr int UploadHighRegisterBaseG = 0x10C4;

// Ramp/soak transfer.
inline constexpr uint16_t RampReadRegister = 0x474D;
inline constexpr int RampReadBaseG = 0x1200;
inline constexpr int RampReadAnswers = 256;
inline constexpr int RampReadAnswersG = 560;
// Model 'G' keeps its start pattern (0x4767, as the other models) and start
// step apart from its programs: a read reads the two after them.
inline constexpr uint16_t RampStartStepRegister = 0x4760;
inline constexpr int RampStartAnswersG = 2;
// A model 'G' read: this many program words, then one byte per answer.
inline constexpr int RampWordAnswersG = 512;
// The other models keep their start pattern, step counts, loop counts and
// links in the registers a program write writes them to: after the program
// image a read reads these one by one, and each word goes to RampRawBuffer
// from RampSettingsByte on, high byte first.
inline constexpr uint16_t RampSettingsRegister = 0x4767;
inline constexpr int RampSettingsAnswers = 25;
inline constexpr int RampSettingsByte = 260;
inline constexpr int RampWriteSteps = 153;
inline constexpr int RampWriteStepsG = 563;
// The bar of a ramp/soak read of the models other than 'G': the parameter
// upload that comes first, the program image, then the settings.
inline constexpr int RampBarSpan = UploadAnswers + RampReadAnswers + RampSettingsAnswers;

// Menu level/hide transfer: one item is selected by writing its number with
// this flag, then its level and hide state are read or written.
inline constexpr uint16_t MenuHideRegister = 0x112A;
inline constexpr uint16_t MenuLevelRegister = 0x112B;
inline constexpr int MenuSelectFlag = 0x2000;
inline constexpr int MenuFirstItem = 101;

// Colours, 0x00BBGGRR.
inline constexpr uint32_t ColourGreen = 0x00FF00;
inline constexpr uint32_t ColourRed = 0x0000FF;
inline constexpr uint32_t ColourYellow = 0x00FFFF;
inline constexpr uint32_t ColourBlue = 0xFF0000;
inline constexpr uint32_t ColourGrey = 0x808080;
inline constexpr uint32_t ColourSilver = 0xC0C0C0;
inline constexpr uint32_t ColourSkyBlue = 0xF0CAA6;
inline constexpr uint32_t ColourPurple = 0x800080;
inline constexpr uint32_t ColourFuchsia = 0xFF00FF;
inline constexpr uint32_t ColourDarkGreen = 0x008000;
// The system's button face: a bit panel whose bit is clear.
inline constexpr uint32_t ColourButtonFace = 0x8000000F;

// Our own texts: what the user is told when the monitor ends a transfer or
// drops a device by itself. "DEVICE n" goes before the device texts.
inline constexpr char MsgNoAnswerTransferStopped[] =
    " does not answer and was disconnected: the transfer was stopped.";
inline constexpr char MsgUnknownModel[] = ": unknown controller model, the device was disconnected.";
inline constexpr char MsgTransferDeviceChanged[] = "The selected device changed: the transfer was stopped.";
inline constexpr char MsgDisconnectedTransferStopped[] = " was disconnected: the transfer was stopped.";
inline constexpr char MsgUploadIncomplete[] =
    "Not every parameter came from the controller: the upload failed and the buffer was left as it was.";
inline constexpr char MsgRampReadIncomplete[] = "Not every program byte came from the controller: the read failed.";
// A change of the parameter page that was not written.
inline constexpr char MsgComWriteOff[] =
    "The controller does not take writes over the line now (its communication write is off, or not read since its "
    "lock changed): nothing was written.";
inline constexpr char MsgTypedForOtherDevice[] =
    "The selected device changed after the value was typed: nothing was written.";
inline constexpr char MsgWriteDuringTransfer[] =
    "A transfer to the controller is running: the change was not written.";
inline constexpr char MsgPasswordDeviceChanged[] = "The selected device changed: the password was not sent.";
inline constexpr char MsgTransferRunning[] =
    "A transfer with the controller is running: try again when it has ended.";
inline constexpr char MsgWriteWaiting[] =
    "A write to the controller is still waiting to be sent: try again in a moment.";
inline constexpr char MsgAskedDeviceChanged[] =
    "The selected device changed while the question was open: nothing was written.";
inline constexpr char MsgPageNotRead[] =
    "The selected device's parameters are still being read: the change was not written.";

// Model 'G''s SV control (register 0x1120), as the list CtrlSVSetX shows it.
inline constexpr uint16_t SvSlope = 1, SvRampSoak = 2, SvRemote = 3;
