// The only way a Win32 file of the platform sees <windows.h>.
//
// The platform spells its own API with Win32 names (INFINITE, MAX_PATH,
// GetEnvironmentVariable, CP_UTF8 ...), which <windows.h> defines as
// macros. This header includes <windows.h> first and then takes back every
// macro that spells a platform name, so a Win32 file can include it and then
// the platform's headers. Win32 functions are called by their explicit
// narrow or wide name with a leading "::" (::GetEnvironmentVariableW), never
// through a macro, and the platform's constants are the ones in force.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The shell headers size their records with MAX_PATH: they come in before
// the macros are taken back.
#include <shellapi.h>
#include <shlobj.h>

#undef GetEnvironmentVariable
#undef GetModuleFileName
#undef GetSystemDirectory
#undef LoadLibrary
#undef CreateMutex
#undef CreateSemaphore
#undef CreateEvent
#undef OpenMutex
#undef OpenSemaphore
#undef OpenEvent
#undef OutputDebugString
#undef GetCurrentDirectory
#undef INFINITE
#undef WAIT_OBJECT_0
#undef WAIT_ABANDONED
#undef WAIT_TIMEOUT
#undef WAIT_FAILED
#undef SYNCHRONIZE
#undef MUTEX_MODIFY_STATE
#undef SEMAPHORE_MODIFY_STATE
#undef EVENT_MODIFY_STATE
#undef ERROR_SUCCESS
#undef ERROR_FILE_NOT_FOUND
#undef ERROR_INVALID_HANDLE
#undef ERROR_ALREADY_EXISTS
#undef ERROR_INVALID_WINDOW_HANDLE
#undef ERROR_CANCELLED
#undef ERROR_INVALID_PARAMETER
#undef ERROR_INVALID_NAME
#undef ERROR_FILENAME_EXCED_RANGE
#undef ERROR_NOT_OWNER
#undef ERROR_TOO_MANY_POSTS
#undef ERROR_ACCESS_DENIED
#undef ERROR_NOT_ENOUGH_MEMORY
#undef MAX_PATH
#undef INVALID_FILE_ATTRIBUTES
#undef FILE_ATTRIBUTE_READONLY
#undef FILE_ATTRIBUTE_DIRECTORY
#undef FILE_ATTRIBUTE_NORMAL
#undef DATE_SHORTDATE
#undef LOCALE_USER_DEFAULT
#undef LOCALE_SYSTEM_DEFAULT
#undef LOCALE_SLANGUAGE
#undef LOCALE_SISO639LANGNAME
#undef LOCALE_SISO3166CTRYNAME
#undef ANSI_CHARSET
#undef DEFAULT_CHARSET
#undef TCI_SRCCODEPAGE
#undef CP_ACP
#undef CP_UTF8
#undef FindFirstFile
#undef FindNextFile
#undef GetFileAttributes
#undef GetDateFormat
#undef GetTimeFormat
#undef GetLocaleInfo

#include <string>

namespace platform::win32 {

// UTF-8 <-> UTF-16 as the Win32 wide calls take it (wchar_t is 16 bits here).
std::wstring Wide(const std::string& utf8);
std::string Narrow(const wchar_t* wide, std::size_t length);
inline std::string Narrow(const std::wstring& wide) { return Narrow(wide.data(), wide.size()); }

}  // namespace platform::win32
