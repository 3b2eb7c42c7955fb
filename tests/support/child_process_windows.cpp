// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// RunCommand on Windows (child_process.cpp is the Linux one): CreateProcessW
// with pipes for the three standard streams, two threads draining output and
// error while the input is written, so that no pipe's fill stops the child.

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <thread>

#include "tests/support/child_process.h"

namespace lumenkeep::test {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, &wide[0], units);
  return wide;
}

// One argument as the C runtime's parser splits it back: quoted when it is
// empty or holds a space, a tab or a quote; a quote gets a backslash, and
// backslashes get doubled where a quote follows them.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// Windows compares variable names without regard to case, and wants the
// block sorted that way.
struct NameOrder {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
  }
};

// "NAME=value\0...\0\0" for CreateProcessW.
std::wstring EnvironmentBlock(const std::vector<std::string>& entries, bool replace) {
  std::map<std::wstring, std::wstring, NameOrder> variables;
  const auto add = [&](const std::wstring& entry) {
    // A leading "=" belongs to the name (the hidden "=C:=C:\..." entries).
    const std::size_t equals = entry.find(L'=', 1);
    if (equals == std::wstring::npos) return;
    variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  };
  if (!replace) {
    wchar_t* own = ::GetEnvironmentStringsW();
    for (const wchar_t* at = own; *at != L'\0'; at += std::wcslen(at) + 1) add(at);
    ::FreeEnvironmentStringsW(own);
  }
  for (const std::string& entry : entries) add(Wide(entry));
  std::wstring block;
  for (const auto& [name, value] : variables) block += name + L"=" + value + L'\0';
  if (block.empty()) block += L'\0';
  return block + L'\0';
}

// Reads `pipe` to its end into `out`.
void Drain(HANDLE pipe, std::string* out) {
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) out->append(buffer, got);
}

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  // The child's end is inherited, the test's own end is not.
  bool Open(bool childReads) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(&read, &write, &inherited, 0)) return false;
    return ::SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0) != 0;
  }
  static void Close(HANDLE& handle) {
    if (handle != nullptr) ::CloseHandle(handle);
    handle = nullptr;
  }
  ~Pipe() {
    Close(read);
    Close(write);
  }
};

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& environment, bool replaceEnvironment,
                         const ChildOptions&) {
  Pipe in, out, err;
  if (argv.empty() || !in.Open(true) || !out.Open(false) || !err.Open(false)) return {};
  std::wstring commandLine;
  for (const std::string& arg : argv) commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(Wide(arg));
  std::wstring block = EnvironmentBlock(environment, replaceEnvironment);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;
  PROCESS_INFORMATION process{};
  // No console: prompts must not reach the test's own (setsid on Linux).
  if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, &block[0], nullptr, &startup, &process)) {
    return {};
  }
  ::CloseHandle(process.hThread);
  Pipe::Close(in.read);
  Pipe::Close(out.write);
  Pipe::Close(err.write);

  CommandResult result;
  std::thread outReader(Drain, out.read, &result.out);
  std::thread errReader(Drain, err.read, &result.err);
  std::size_t written = 0;
  while (written < input.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 1 << 20));
    DWORD wrote = 0;
    // A child that stops reading breaks the pipe; the rest is not its to read.
    if (!::WriteFile(in.write, input.data() + written, chunk, &wrote, nullptr) || wrote == 0) break;
    written += wrote;
  }
  Pipe::Close(in.write);
  outReader.join();
  errReader.join();
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (::GetExitCodeProcess(process.hProcess, &code)) result.exitCode = static_cast<int>(code);
  ::CloseHandle(process.hProcess);
  return result;
}

}  // namespace lumenkeep::test
