// The intro's data segment record with its stored contents. The picture's
// palette and the end screen come from the release content; a build that
// reads them from the program's file instead gets them empty here.
#include "intro/data.h"

namespace intro {

// The alignment is given so that the compiler does not raise it (it puts
// large objects on 32 bytes): the record follows the 16-byte guard directly.
__attribute__((section(".dgroup.first"), aligned(16))) DataSegmentRecord Data = {
    .credit_message = Message("Thankyou to Quendrix.\n\r$"),
    .load_failed_message = Message("EXE File corrupted.\n\r$"),
    .not_found_message = Message("Sound Blaster not found or IRQ error.\n\r$"),
    .found_message = Message("Sound Blaster found at Address 2x0h, IRQ x.\n\r$"),
    .own_file_name = "zelpix.exe",
    .psp_segment = 0,
    .program_paragraphs = 0,
    .DotPositions = {},
    .RowOffsets = {},
    .PicturePalette = {
#include "stored_palette.inc"
    },
    .EndScreen = {
#include "stored_end_screen.inc"
    },
};

IntroState Intro;

}  // namespace intro
