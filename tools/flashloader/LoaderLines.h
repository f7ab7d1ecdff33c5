#pragma once

// The texts of the loader's lines that the upgrade window reacts to. A line carries one of them
// and, after it, what happened in words of its own.
namespace LoaderLines {

constexpr const char* FileMissing = "file does not exist";
constexpr const char* FileUnusable = "cannot open file";
constexpr const char* PortUnusable = "Cannot open the com port";
constexpr const char* UnknownDevice = "Unrecognized device...";
constexpr const char* ReadProtected = "The flash may be read protected";
constexpr const char* WriteProtected = "some pages may be write protected";
constexpr const char* BadParameter = "bad parameter";
constexpr const char* NoResponse = "No response from the target";
constexpr const char* ResetDevice = "Please, reset your device then restart upgrade";
constexpr const char* Running = "Your code is running...";
// The firmware is in place, but the target did not start it.
constexpr const char* NotStarted = "but not started";

} // namespace LoaderLines
