// The text console: cursor, colours, character output, clear, mode switch,
// delay and key input, written straight into video memory.
//
// Columns and rows are 1-based. The window is the whole screen: 80 columns,
// 25 rows (50 with the 8x8 character set on VGA, 43 on EGA).
#pragma once

#include <cstdint>

namespace console {

constexpr uint16_t ModeColour = 3;
constexpr uint16_t ModeMono = 7;
constexpr uint16_t Font8x8 = 256;  // added to the mode value: 8x8 character set
constexpr uint16_t ModeColour8x8 = ModeColour + Font8x8;  // 259

// Keeps the video mode (sets 3 unless 0-3 or 7), takes the normal attribute
// from the cell under the cursor, calibrates the delay, hooks the break key.
void Start();

// Low byte other than 0-3 or 7 means 3; +256 loads the 8x8 set. The screen
// is blank, the cursor normal at (1,1), window and attribute reset.
void SwitchMode(uint16_t mode_value);
// The mode in force, with 256 added when the screen has more than 25 rows.
uint16_t ModeValue();
uint8_t Rows();

// 0 or outside the window: nothing happens.
void MoveCursor(uint8_t column, uint8_t row);
uint8_t CursorColumn();
uint8_t CursorRow();

void SetForeground(uint8_t colour);  // 16 and above set blink
void SetBackground(uint8_t colour);  // mod 8
void Bright();                       // sets attribute bit 3
uint8_t Attribute();

void Clear();  // window blank in the current attribute, cursor to (1,1)

// 7 beeps, 8 left unless in column 1, 10 down, 13 to column 1, every other
// byte drawn; past column 80 at once to column 1 of the next row; below the
// last row the window scrolls.
void WriteChar(uint8_t byte);
void WriteText(const char* chars, uint16_t length);
void WriteLine(const char* chars, uint16_t length);  // then 13, 10

void Delay(uint16_t ms);  // 0 returns at once

bool KeyWaiting();  // true while a key or a pending second code waits
uint8_t ReadKey();  // a key without a character gives 0, then its scan code

// Line input: echo of printable keys, at most 126; Backspace deletes one,
// Esc all, erasing the echo; Enter ends it and moves to column 1 of the
// next row. Returns the number of characters stored in `chars`.
constexpr uint8_t MaxLine = 126;
uint8_t ReadLine(char* chars);

}  // namespace console
