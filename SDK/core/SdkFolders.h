#pragma once
// The folders the SDK works in and the names of its log files.
#include <string>

#include "platform/base/Types.h"

// The user's application-data folder + "\Orvek\QM" [+ "\" + subFolder];
// every folder of it up to its last separator is created. Empty when the
// shell folder cannot be found.
std::string GetUserDataFolder(const char* subFolder = nullptr);

// The program-files folder + "\Orvek\Shared\Data\QM" [+ "\" + subFolder];
// nothing is created. Empty when the shell folder cannot be found.
std::string GetSharedDataFolder(const char* subFolder = nullptr);

// Prepares "<application data>\Orvek\QM\" and the log file names in it; the
// module does this when it is loaded. Before that the names are empty and
// nothing is logged to a file.
void InitSdkLogFileNames();

// "<folder>debugQm.txt", "<folder>debugQm.1.txt", "<folder>frmEvtB.txt" and
// "<folder>debugQmAf.txt" (Windows paths).
std::string DeviceLogFileName();
// Changes each time the log folder is named (InitSdkLogFileNames): a log
// keeping its name builds it again only then.
unsigned LogFileNamesGeneration();
std::string RotatedDeviceLogFileName();
std::string StatusDumpFileName();
std::string AfLogFileName();
