// Keys as a web page reports them (KeyboardEvent.key and the modifier
// states), as PC BIOS key codes. Pure, so a table of cases tests it
// without a browser.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// The BIOS code of a key the page reports, or 0 when it gives none (a
// modifier alone, a dead key, a character code page 437 lacks). A typed
// character beyond ASCII is its code page 437 byte with scan code 0, as
// Alt and the keypad give it. Ctrl-C, Ctrl-Pause and Ctrl-Cancel are the
// break key and are not mapped here.
uint16_t BiosCodeOfWebKey(const std::string& key, bool ctrl, bool alt);
bool IsBreakWebKey(const std::string& key, bool ctrl);

// The keys the page leaves to the browser, because the programs read
// nothing from them and the browser needs them: anything with Meta (the
// Command or Windows key: reload, zoom, the address bar), Ctrl with Shift
// but not Alt (developer tools, reload past the cache), Tab (from the screen to the
// page's buttons and back), F11 and F12 (full screen, developer tools),
// Alt with Left, Right or Home (back, forward, the home page).
bool IsBrowserWebKey(const std::string& key, bool ctrl, bool alt, bool shift, bool meta);

}  // namespace host
