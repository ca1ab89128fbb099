// The run-time error report, written through DOS to standard output.
#include "viewer/runtime_error.h"

#include "platform/pc.h"

namespace viewer {

namespace {

constexpr uint16_t StandardOutputHandle = 1;
constexpr char HexDigits[] = "0123456789ABCDEF";

char* Append(char* at, const char* text) {
  while (*text != '\0') *at++ = *text++;
  return at;
}

char* AppendHex4(char* at, uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) *at++ = HexDigits[(value >> shift) & 0x0F];
  return at;
}

}  // namespace

uint16_t FormatRunTimeError(uint8_t code, CodeLocation where, char* out) {
  char* at = Append(out, "Runtime error ");
  *at++ = static_cast<char>('0' + code / 100);
  *at++ = static_cast<char>('0' + code / 10 % 10);
  *at++ = static_cast<char>('0' + code % 10);
  at = Append(at, " at ");
  at = AppendHex4(at, where.segment);
  *at++ = ':';
  at = AppendHex4(at, where.offset);
  at = Append(at, ".\r\n");
  return static_cast<uint16_t>(at - out);
}

void RunTimeError(uint8_t code, CodeLocation where) {
  pc::RunExitActions();
  char text[RunTimeErrorTextBytes];
  const uint16_t length = FormatRunTimeError(code, where, text);
  pc::dos::Write(StandardOutputHandle, text, length);
  pc::Exit(code);
}

}  // namespace viewer
