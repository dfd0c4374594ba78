// One port component taking over another's users, settings and basic
// trigger events.
#include "serial/com_port.h"

void TCustomComPort::Assign(const TCustomComPort& Source) {
    // Assigning a port to itself is a no-op; otherwise this port is closed first.
    if (&Source == this) return;
    SetOpen(false);
    FUsers.clear();
    // This port's users are replaced by the source's, each added through AddUser.
    for (const TUser& u : Source.FUsers) AddUser(u);
    if (Source.FPortState == psOpen) {
        // The source's triggers are stored as if this port had closed with them, so the next
        // InitPort here restores them.
        Source.FDispatcher->SaveTriggers(FSavedTriggers);
        FTriggersSaved = true;
    }
    // The fields are copied directly, bypassing their setters; the port is closed, and InitPort
    // applies them at the next open. Trigger length and thread boost are not copied.
    FDeviceLayer = Source.FDeviceLayer;
    FComNumber = Source.FComNumber;
    FBaud = Source.FBaud;
    PromptForPort = Source.PromptForPort;
    FParity = Source.FParity;
    FDataBits = Source.FDataBits;
    FStopBits = Source.FStopBits;
    FInSize = Source.FInSize;
    FOutSize = Source.FOutSize;
    AutoOpen = Source.AutoOpen;
    FDTR = Source.FDTR;
    FRTS = Source.FRTS;
    FHWFlowOptions = Source.FHWFlowOptions;
    FSWFlowOptions = Source.FSWFlowOptions;
    FXOnChar = Source.FXOnChar;
    FXOffChar = Source.FXOffChar;
    FBufferFull = Source.FBufferFull;
    FBufferResume = Source.FBufferResume;
    FTraceSize = Source.FTraceSize;
    // Tracing and logging states, unlike the other fields, go through their setters.
    SetTracing(Source.FTracing);
    TraceName = Source.TraceName;
    TraceHex = Source.TraceHex;
    TraceAllHex = Source.TraceAllHex;
    FLogSize = Source.FLogSize;
    SetLogging(Source.FLogging);
    LogName = Source.LogName;
    LogHex = Source.LogHex;
    LogAllHex = Source.LogAllHex;
    FUseEventWord = Source.FUseEventWord;
    CommNotificationLevel = Source.CommNotificationLevel;
    TapiMode = Source.TapiMode;
    FRS485Mode = Source.FRS485Mode;
    Tag = Source.Tag;
    // Only OnTrigger and the avail, data, status and timer events are taken; the line-error,
    // modem, buffer, sent and device-gone events stay as they were.
    FOnTrigger = Source.FOnTrigger;
    FOnTriggerAvail = Source.FOnTriggerAvail;
    FOnTriggerData = Source.FOnTriggerData;
    FOnTriggerStatus = Source.FOnTriggerStatus;
    FOnTriggerTimer = Source.FOnTriggerTimer;
    FOpen = false;
}
