/*
 * Holds the message texts, labels, captions and file filters the windows show, each an inline
 * constexpr char array, so all translation units share one definition and sizeof gives the length
 * plus the terminating zero. Texts are grouped by the window or task that shows them. Several are
 * pieces that callers join with numbers and names, in the order the group comments give. The
 * spaces at either end of a piece are what separate it from its neighbours once joined, so
 * trimming one runs words together. MsgReceivedDataTimeout is what MainPortAnswers::TimerExpired
 * shows when the tester's response timer expires, unless an RTU answer had already begun, in which
 * case the collected text is shown instead.
 */
#pragma once
// The program's message texts, used by name by every window. Captions and file
// filters included; UTF-8.

// Tester and main window
inline constexpr char MsgReceivedDataTimeout[] = "Received Data Timeout !";
inline constexpr char MsgComPortInUse[] = "COM Port In Use !!!";
inline constexpr char MsgWordCount[] = "WORD COUNT";
inline constexpr char MsgWriteData[] = "WRITE DATA";
inline constexpr char MsgBitCount[] = "BIT COUNT";
inline constexpr char MsgContent[] = "CONTENT";
inline constexpr char MsgData[] = "DATA";
// The same word as MsgStopLink in the ramp/soak group; they are separate arrays, so changing one
// leaves the other as it is.
inline constexpr char MsgStop[] = "Stop";
inline constexpr char MsgRepeat[] = "Repeat";

// A tool's port, after its COM name and device ("COM1 (/dev/ttyUSB0): ").
inline constexpr char MsgDeviceGone[] =
    "The device has gone (unplugged or switched off). The port is closed: connect the device and start again.";
// A port that another program holds: the layer's message + MsgHeldByProgram
// + its name + MsgProcessNumber + its number + ")".
inline constexpr char MsgHeldByProgram[] = " (in use by another program: ";
// With a layer message "Access denied", a program "prog" and process 812, the pieces join to
// "Access denied (in use by another program: prog, process 812)"; the comma and space here keep
// the name apart from the number.
inline constexpr char MsgProcessNumber[] = ", process ";

// Firmware file and data-file errors
inline constexpr char MsgFirmwareFileFilter[] = "Redar controller firmware files (*.kv)|*.KV";
inline constexpr char MsgFileOpenError[] = "Can't perform one of the following file operations: Open, Seek, Read";
// Captions are arrays of their own, apart from their texts, because the message-box calls take
// text and caption as two arguments.
inline constexpr char MsgFileErrorCaption[] = "File Error";
inline constexpr char MsgBufferReadError[] = "Can't perform one of the following file operations: Read to Buffer";
inline constexpr char MsgBufferErrorCaption[] = "Buffer Error";
inline constexpr char MsgUnknow[] = "UnKnow";
inline constexpr char MsgProgramChecksumIncorrect[] = "Program checksum incorrect !";
inline constexpr char MsgDataErrorCaption[] = "Data Error";
inline constexpr char MsgFileDataError[] = "File data length or content error !";
// Holds the same characters as MsgFileDataError; a change to one does not reach the other.
inline constexpr char MsgFileDataErrorText[] = "File data length or content error !";

// Firmware update conversation
inline constexpr char MsgRxTimeoutError[] = "Received data time out error";
inline constexpr char MsgEnableFlashFail[] = "Enable flash function fail";
inline constexpr char MsgOptionByteIncorrect[] = "Option byte incorrect";
inline constexpr char MsgEraseSectorFail[] = "Erase sector fail";
inline constexpr char MsgWriteDataFail[] = "Write data fail";
inline constexpr char MsgMemoryChecksumFail[] = "Memory checksum fail";
inline constexpr char MsgRxChecksumError[] = "Rx checksum error";
inline constexpr char MsgProgramUpdateSuccess[] = "Program update successed";
inline constexpr char MsgReadingOptionByte[] = "Reading option byte";
inline constexpr char MsgEraseSector[] = "Erase Sector 1/2";
inline constexpr char MsgVerifyMemoryChecksum[] = "Verify Memory Checksum";
inline constexpr char MsgWriteDataToRom[] = "Write Data to ROM ...";
// Begins with a space and has no subject of its own, so it reads after a name put in front of it.
inline constexpr char MsgNotExist[] = " not exist !";

// Message box texts
inline constexpr char MsgReadyToUpdate[] = "READY TO UPDATE DOR FIRMWARE";
inline constexpr char MsgWaitReinitial[] = "PLEASE WAIT A FEW SECOND FOR DOR RE-INITIAL";
inline constexpr char MsgEnjoyNewFirmware[] = "YOU CAN ENJOY THE NEW FIRMWARE NOW";
inline constexpr char MsgUpdateSuccess[] = "UPDATE SUCESSED";
inline constexpr char MsgRepowerToEnable[] = "RE-POWER ON TO ENABLE NEW FIRMWARE";
inline constexpr char MsgConnectForAutoSync[] = "CONNECT VIV5000 AND RE-POWER ON TO ENABLE AUTO SYNC.";
inline constexpr char MsgAutoSyncSuccess[] = "COMMUNICATION AUTO SYNCHRONIZE SUCCESS";
inline constexpr char MsgChangingProtocol[] = "CHANGING THE PROTOCOL...";
inline constexpr char MsgPleaseWait[] = "PLEASE WAIT FOR A WHILE.";

// Parameter files and upload
inline constexpr char MsgOverwriteFile[] = "Over write file : ";
// This and the next two begin with a space so that each reads after a name put before it, while
// MsgOverwriteFile ends with ": " for a name after it.
inline constexpr char MsgSaveParametersDone[] = " save parameters to file done";
inline constexpr char MsgParametersLoaded[] = " parameters successful load";
inline constexpr char MsgParametersUploaded[] = " parameters successful upload into buffer";
inline constexpr char MsgUploadDoneCaption[] = "Upload Done";

// Device replies and communication errors
inline constexpr char MsgAddressNotCorrect[] = "Address not correct";
inline constexpr char MsgWriteErrorPrefix[] = "Write error : ";
// Has a space at both ends, so it can follow other text on the same line and be followed by the
// error without either running together.
inline constexpr char MsgReadErrorPrefix[] = " Read error : ";
// In a fixed-width font, the first four put "!!!" in the same column: "illegal function" is 16
// characters plus one space, "illegal address" 15 plus two, "illegal data" 12 plus five, "illegal
// command" 15 plus two, 17 in each case.
inline constexpr char MsgIllegalFunction[] = "illegal function !!!";
inline constexpr char MsgIllegalAddress[] = "illegal address  !!!";
inline constexpr char MsgIllegalData[] = "illegal data     !!!";
inline constexpr char MsgIllegalCommand[] = "illegal command  !!!";
inline constexpr char MsgIllegalFrame[] = "illegal frame !!!";
inline constexpr char MsgTooFewData[] = "too few data   !!!";
inline constexpr char MsgTooManyData[] = "too many data !!!";
inline constexpr char MsgIllegalAscii[] = "illegal ASCII !!!";
inline constexpr char MsgUnknowError[] = "Unknow Error   !!!";
inline constexpr char MsgUnknowCommand[] = "Unknow Command   !!!";
inline constexpr char MsgReceivedChecksumError[] = "Received checksum error !!!";
inline constexpr char MsgRcvFormatError[] = "Rcv format error !!!";
inline constexpr char MsgWriteCompareFail[] = "Writing data compare fail !!!";

// A transfer whose step the controller keeps refusing or not taking:
// transfer + MsgStoppedAtStep + n + MsgStepOf + m (or MsgStoppedAtMenuItem +
// number) + MsgStepRegister + register in hex + MsgControllerAnswered +
// answer + MsgAnswerEnd + what is left.
inline constexpr char MsgStoppedAtStep[] = " stopped at step ";
// Joined in the order given above: "The parameter upload" + " stopped at step " + "3" + " of " +
// "40" + " (register 0x" + "1A" + "): the controller answered \"" + answer + "\"." + " The buffer
// was left as it was." MsgStepRegister ends in "0x", so the register goes in as bare hex digits.
inline constexpr char MsgStepOf[] = " of ";
// Stands for MsgStoppedAtStep, the step and MsgStepOf: " stopped at menu item P" + "12" reads "
// stopped at menu item P12", the number written straight after the P.
inline constexpr char MsgStoppedAtMenuItem[] = " stopped at menu item P";
inline constexpr char MsgStepRegister[] = " (register 0x";
inline constexpr char MsgControllerAnswered[] = "): the controller answered \"";
inline constexpr char MsgAnswerEnd[] = "\".";
// The controller stopped answering during a transfer: "DEVICE n" +
// MsgNoAnswerStopped + transfer + where + MsgStepRegister + register +
// MsgNoAnswerStepEnd + what is left.
inline constexpr char MsgNoAnswerStopped[] = " does not answer and was disconnected: ";
// Closes the bracket that MsgStepRegister opens and ends the sentence: " (register 0x" + "1A" +
// ")." gives " (register 0x1A).", after which what is left follows.
inline constexpr char MsgNoAnswerStepEnd[] = ").";
// The transfer names open the sentence and have no trailing space, since each piece joined after
// them starts with one.
inline constexpr char MsgUploadTransfer[] = "The parameter upload";
inline constexpr char MsgDownloadTransfer[] = "Writing the parameters";
inline constexpr char MsgRampReadTransfer[] = "Reading the ramp/soak programs";
inline constexpr char MsgRampWriteTransfer[] = "Writing the ramp/soak programs";
inline constexpr char MsgMenuLoadTransfer[] = "Loading the menu item";
inline constexpr char MsgMenuReadAllTransfer[] = "Reading all menu items";
inline constexpr char MsgMenuWriteAllTransfer[] = "Writing all menu items";
// The endings for what is left start with a space and end with a full stop, so they follow
// MsgAnswerEnd or MsgNoAnswerStepEnd directly.
inline constexpr char MsgBufferKept[] = " The buffer was left as it was.";
inline constexpr char MsgBufferPartlyWritten[] =
    " What was written before stays written: the controller holds part of the buffer.";
inline constexpr char MsgProgramsKept[] = " The editor's programs were left as they were.";
inline constexpr char MsgProgramsPartlyWritten[] =
    " What was written before stays written: the controller holds part of the programs.";
inline constexpr char MsgMenuPartlyRead[] = " The items before it were read into the table.";
inline constexpr char MsgMenuPartlyWritten[] =
    " What was written before stays written: the controller holds part of the menu settings.";

// Monitor display texts
inline constexpr char MsgFwVersion[] = "F/W Version ";
inline constexpr char MsgNotAvailable[] = "N/A";
inline constexpr char MsgOut1[] = "Out1";
inline constexpr char MsgOut2[] = "Out2";
inline constexpr char MsgHeatCool[] = "Heat/Cool";
inline constexpr char MsgComWrite[] = "Com.Write";
// Ends with a space for the device number, as in "DEVICE 2" at the head of a message built with
// MsgNoAnswerStopped.
inline constexpr char MsgDevice[] = "DEVICE ";
inline constexpr char MsgCancel[] = "Cancel";
inline constexpr char MsgActive[] = " (ACTIVE)";
inline constexpr char MsgConnect[] = "Connect";
inline constexpr char MsgWaiting[] = "Waiting...";
inline constexpr char MsgNoConnect[] = "No connect";
inline constexpr char MsgInputError[] = "Input error";
inline constexpr char MsgOverRange[] = "Over range";
inline constexpr char MsgMemoryFail[] = "Memory fail";
inline constexpr char MsgWrongModelFunction[] = "illegal function on wrong modle";
// A value typed beyond its range: MsgValueRangeFrom + lowest + MsgValueRangeTo
// + highest + MsgValueRangeEnd.
inline constexpr char MsgValueRangeFrom[] = "The value must be from ";
// Joined as the group comment says: "The value must be from " + "0" + " to " + "9999" + ": it was
// not taken." reads "The value must be from 0 to 9999: it was not taken."
inline constexpr char MsgValueRangeTo[] = " to ";
inline constexpr char MsgValueRangeEnd[] = ": it was not taken.";

// Monitor confirmations and parameter files
inline constexpr char MsgConfirmRestoreDefault[] = "Will restore default setting, continue anyway ?";
inline constexpr char MsgConfirmClearFactory[] = "Will clear factory setting, continue anyway ?";
inline constexpr char MsgNoError[] = "No Error";
// Each file filter holds a description, a '|' and then the pattern; the description carries its
// own pattern in brackets as text.
inline constexpr char MsgParFileFilter[] = "KR parameters backup files (*.par)|*.PAR";
inline constexpr char MsgPacFileFilter[] = "DOR package files (*.pac)|*.PAC";
inline constexpr char MsgDoneCaption[] = "Done";
inline constexpr char MsgSaveFileFail[] = "Fail to save file";
inline constexpr char MsgConfirmModelMismatch[] = "It is different model between buffer and download device, do you really want to process ?";
inline constexpr char MsgConfirmBroadcast[] = "All device connected to the communication will be set, do you really want to process ?";
inline constexpr char MsgModelConfirmCaption[] = "Model Name Confirm";
inline constexpr char MsgEnableComWriteFirst[] = "Please enable COM write function first";
// The brackets around "SV control" are full-width characters of three bytes each in UTF-8, so
// sizeof of this array is the characters shown plus four plus one.
inline constexpr char MsgSwitchSvControl[] = "Please switch【SV control】to Const or Slope";

// Recorder
inline constexpr char MsgStartCaps[] = "START";
inline constexpr char MsgStartAcquire[] = "Start to getting data";
inline constexpr char MsgEndAcquire[] = "End of acquire data";
inline constexpr char MsgRecFileFilter[] = "KR record files (*.rec)|*.REC";
inline constexpr char MsgCsvFileFilter[] = "Comma Seprated Values (*.csv)|*.csv";
// This and the next begin with a space, so they read after text put before them.
inline constexpr char MsgRxDataMismatch[] = " Received data does not match";
inline constexpr char MsgInputUnstable[] = " Input unstable or Device fail";
inline constexpr char MsgStopRecordingToClose[] = "Recording is running. Stop it and close the window ?";

// Settings window, bus scan and protocol change
inline constexpr char MsgPressStartToDetect[] = "Pressed Start to begin detect";
inline constexpr char MsgCancelCaps[] = "CANCEL";
inline constexpr char MsgNoComPort[] = "No COM Port Exist";
inline constexpr char MsgPressSetToChange[] = "Press SET to change DOR protocol";
inline constexpr char MsgSettingsSaveFail[] = "Data can not save !!! Disc full or protected.";
// The column headings keep their leading space as part of the heading text.
inline constexpr char MsgAddressColumn[] = " Address";
inline constexpr char MsgProtocolColumn[] = " Communicate Protocol";
inline constexpr char MsgChangeDataError[] = "Data error,Fail to changed";
inline constexpr char MsgChangeTimeout[] = "Timeout error,Fail to changed";
inline constexpr char MsgTimeLeft[] = "Estimate time left : ";
inline constexpr char MsgMinutes[] = " min,";
// MsgMinutes ends in a comma with no space and MsgSeconds begins with a space, so "Estimate time
// left : " + "5" + " min," + "30" + " sec" reads "Estimate time left : 5 min,30 sec".
inline constexpr char MsgSeconds[] = " sec";
// Both end in "Found " for a count, and MsgItems brings its own leading space: "Search
// Completed,Found " + "7" + " items" reads "Search Completed,Found 7 items".
inline constexpr char MsgSearchCompleted[] = "Search Completed,Found ";
inline constexpr char MsgSearchAborted[] = "Search abort,Found ";
inline constexpr char MsgItems[] = " items";
inline constexpr char MsgProtocolChanging[] = "DOR Protocol Changing";
inline constexpr char MsgProtocolChangeSuccess[] = "SET DOR Protocol Success";

// Device copy
inline constexpr char MsgWritingSettings[] = "Writing DOR settings";

// Ramp/soak editor and menu file
inline constexpr char MsgStepMax[] = "Step Max.";
// MsgPattern, MsgSv and MsgTime end in a space, leaving room for a number written after them.
inline constexpr char MsgPattern[] = "Pat. ";
inline constexpr char MsgSv[] = "SV ";
inline constexpr char MsgTime[] = "Time ";
inline constexpr char MsgLoopCount[] = "Loop Count";
inline constexpr char MsgLinkPattern[] = "Link Pat.";
inline constexpr char MsgReadingNow[] = "Reading Now";
inline constexpr char MsgWritingNow[] = "Writing Now";
inline constexpr char MsgRampFileFilter[] = "KR ramp soak table files (*.r$s)|*.R$S";
inline constexpr char MsgEnd[] = "End";
inline constexpr char MsgStopLink[] = "Stop";
inline constexpr char MsgStepCount[] = "Step Count";
inline constexpr char MsgHour[] = "Hour";
// As in the ramp/soak filter above, '$' is a literal character of the extension, and the '|'
// splits description from pattern.
inline constexpr char MsgMenuFileFilter[] = "KR Menu setting files (*.m$s)|*.M$S";
