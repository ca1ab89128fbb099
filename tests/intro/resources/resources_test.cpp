// Checks of the intro's generated resources: the module's exact form, that
// libxmp plays it through all its positions and back to the start with a
// sane level, the picture and palette's fixed colours, the end screen's text
// rows, the preview picture, and that the generators give the same bytes
// again and refuse bad sources with a clear message.
#include <gtest/gtest.h>
#include <xmp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "intro/song_libxmp.h"
#include "tests/support/files.h"

namespace {

using test_support::ReadFile;

uint32_t Be16(const std::vector<uint8_t>& d, size_t at) { return (d[at] << 8) | d[at + 1]; }

constexpr size_t HeaderSize = 1084, PatternSize = 1024, SongLength = 25;
constexpr size_t PatternCount = 16, SampleTotal = 38118, ModuleSize = 55586;

TEST(IntroModule, HasTheReleaseForm) {
  std::vector<uint8_t> m = ReadFile(MODULE_FILE);
  ASSERT_EQ(m.size(), ModuleSize);
  EXPECT_EQ(std::string(m.begin() + 1080, m.begin() + 1084), "M.K.");
  EXPECT_EQ(m[950], SongLength);
  EXPECT_EQ(m[951], 0) << "restart position";
  uint8_t highest = 0;
  for (size_t i = 0; i < 128; ++i) {
    uint8_t p = m[952 + i];
    if (i < SongLength) {
      highest = std::max(highest, p);
    } else {
      EXPECT_EQ(p, 0) << "order entry " << i << " beyond the song";
    }
  }
  EXPECT_EQ(highest + 1u, PatternCount) << "the loader reads highest order entry + 1 patterns";
  std::set<uint8_t> used(m.begin() + 952, m.begin() + 952 + SongLength);
  EXPECT_EQ(used.size(), PatternCount) << "every stored pattern is played";

  size_t total = 0;
  for (int s = 0; s < 31; ++s) {
    size_t at = 20 + s * 30;
    size_t len = Be16(m, at + 22) * 2, loop = Be16(m, at + 26) * 2, loop_len = Be16(m, at + 28) * 2;
    EXPECT_LE(m[at + 25], 64) << "volume of sample " << s + 1;
    EXPECT_LT(m[at + 24], 16) << "finetune of sample " << s + 1;
    if (len > 0 && loop_len > 2) {
      EXPECT_LE(loop + loop_len, len) << "loop of sample " << s + 1;
    }
    total += len;
  }
  EXPECT_EQ(total, SampleTotal);
  EXPECT_EQ(HeaderSize + PatternCount * PatternSize + total, m.size());
}

// Every cell names a note of the three octaves, a stored sample, and the
// song uses the effects the replayer has to handle.
TEST(IntroModule, PatternsUseValidNotesAndTheEffectRange) {
  static const std::set<uint32_t> periods = {
      856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
      428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
      214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  std::vector<uint8_t> m = ReadFile(MODULE_FILE);
  ASSERT_EQ(m.size(), ModuleSize);
  std::set<int> effects;
  for (size_t cell = 0; cell < PatternCount * 256; ++cell) {
    size_t at = HeaderSize + cell * 4;
    uint32_t period = ((m[at] & 0x0F) << 8) | m[at + 1];
    int instrument = (m[at] & 0xF0) | (m[at + 2] >> 4);
    int effect = m[at + 2] & 0x0F, param = m[at + 3];
    if (period) {
      EXPECT_TRUE(periods.count(period)) << "cell " << cell << " period " << period;
    }
    if (instrument) {
      EXPECT_GT(Be16(m, 20 + (instrument - 1) * 30 + 22), 0u) << "cell " << cell << " plays an empty sample";
    }
    if (effect == 0xE) {
      effects.insert(0xE0 | (param >> 4));
    } else if (effect || param) {
      effects.insert(effect);
    }
  }
  for (int e : {0x0, 0x1, 0x2, 0x3, 0x4, 0xA, 0xC, 0xD, 0xF, 0xE9, 0xEC}) {
    EXPECT_TRUE(effects.count(e)) << "effect " << std::hex << e << " is never used";
  }
}

// libxmp, started as the Linux intro starts it, plays every position once
// and comes back to position 0; the output stays unclipped and never drops
// out for long.
TEST(IntroModule, LibxmpPlaysEveryPositionAndLoopsToTheStart) {
  std::vector<uint8_t> m = ReadFile(MODULE_FILE);
  ASSERT_EQ(m.size(), ModuleSize);
  xmp_context ctx = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(ctx, m.data(), static_cast<long>(m.size())), 0);
  xmp_module_info mi;
  xmp_get_module_info(ctx, &mi);
  // Read as a Noisetracker file, libxmp would drop the E commands.
  EXPECT_EQ(std::string(mi.mod->type).find("Noisetracker"), std::string::npos) << mi.mod->type;
  EXPECT_EQ(mi.mod->chn, 4);
  EXPECT_EQ(mi.mod->len, 25);
  EXPECT_EQ(mi.mod->pat, 16);
  ASSERT_EQ(intro::StartLibxmpPlayer(ctx, 22000), 0);
  std::vector<int> positions;
  long samples = 0, clipped = 0, quiet = 0, longest_quiet = 0;
  int peak = 0, after_loop = -1;
  for (int frame = 0; frame < 50 * 60 * 10; ++frame) {
    ASSERT_EQ(xmp_play_frame(ctx), 0);
    xmp_frame_info fi;
    xmp_get_frame_info(ctx, &fi);
    if (fi.loop_count > 0) {
      after_loop = fi.pos;
      break;
    }
    if (positions.empty() || positions.back() != fi.pos) positions.push_back(fi.pos);
    const uint8_t* b = static_cast<const uint8_t*>(fi.buffer);
    for (int i = 0; i < fi.buffer_size; ++i) {
      int v = b[i] - 128;
      peak = std::max(peak, std::abs(v));
      if (b[i] == 0 || b[i] == 255) ++clipped;
      quiet = std::abs(v) <= 1 ? quiet + 1 : 0;
      longest_quiet = std::max(longest_quiet, quiet);
    }
    samples += fi.buffer_size;
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);

  std::vector<int> expected;
  for (int i = 0; i < 25; ++i) expected.push_back(i);
  EXPECT_EQ(positions, expected) << "positions in playing order";
  EXPECT_EQ(after_loop, 0) << "the song loops to position 0";
  EXPECT_GT(samples, 22000L * 150) << "the tune lasts a few minutes";
  EXPECT_LE(clipped, 8);
  EXPECT_GT(peak, 48) << "the tune is loud enough for the scope";
  EXPECT_LT(longest_quiet, 22000 / 2) << "no silence longer than half a second";
}

TEST(IntroPicture, IsRows10To199OnABlackBackground) {
  std::vector<uint8_t> pic = ReadFile(PICTURE_FILE);
  ASSERT_EQ(pic.size(), 190u * 320u);
  std::vector<size_t> count(256, 0);
  for (uint8_t v : pic) ++count[v];
  EXPECT_EQ(std::max_element(count.begin(), count.end()) - count.begin(), 0) << "colour 0 is the background";
  EXPECT_GT(count[0] * 3, pic.size()) << "a third or more of the picture flashes with colour 0";
  for (size_t at : {size_t{0}, size_t{319}}) EXPECT_EQ(pic[at], 0) << "top corner " << at;
  // The scope draws in colour 15 over screen rows 36 to 163 (picture rows 26
  // to 153); the picture keeps that colour out of it so the trace stays visible.
  for (size_t y = 26; y <= 153; ++y)
    for (size_t x = 0; x < 320; ++x) ASSERT_NE(pic[y * 320 + x], 15) << "at " << x << "," << y;
}

TEST(IntroPicture, PaletteHasBlackAndTheScopeWhite) {
  std::vector<uint8_t> pal = ReadFile(PALETTE_FILE);
  ASSERT_EQ(pal.size(), 768u);
  for (uint8_t v : pal) ASSERT_LE(v, 63) << "6-bit DAC values";
  EXPECT_EQ(std::vector<uint8_t>(pal.begin(), pal.begin() + 3), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(pal.begin() + 45, pal.begin() + 48), (std::vector<uint8_t>{63, 63, 63}));
}

// The preview is the mode 13h screen three times enlarged (rows 0 to 9
// black), through the palette, as a deflated PNG whose chunks check out.
TEST(IntroPicture, PreviewIsTheScreenEnlargedAndCompressed) {
  const std::vector<uint8_t> png = ReadFile(PREVIEW_FILE);
  const std::vector<uint8_t> picture = ReadFile(PICTURE_FILE);
  const std::vector<uint8_t> palette = ReadFile(PALETTE_FILE);
  ASSERT_GE(png.size(), 8u);
  ASSERT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  EXPECT_LT(png.size(), 64u * 1024) << "the rows are stored, not deflated";
  auto be32 = [&](size_t at) { return uint32_t(Be16(png, at)) << 16 | Be16(png, at + 2); };
  std::vector<uint8_t> idat;
  uint32_t width = 0, height = 0;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = be32(at);
    ASSERT_LE(at + 12 + length, png.size());
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    EXPECT_EQ(crc32(0, &png[at + 4], length + 4), be32(at + 8 + length)) << type;
    if (type == "IHDR") {
      width = be32(at + 8);
      height = be32(at + 12);
    }
    if (type == "IDAT") idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    at += 12 + length;
  }
  ASSERT_EQ(width, 960u);
  ASSERT_EQ(height, 600u);
  std::vector<uint8_t> rows((width * 3 + 1) * height);
  uLongf size = rows.size();
  ASSERT_EQ(uncompress(rows.data(), &size, idat.data(), idat.size()), Z_OK);
  ASSERT_EQ(size, rows.size());
  int wrong = 0;
  for (uint32_t y = 0; y < height; ++y) {
    ASSERT_EQ(rows[y * (width * 3 + 1)], 0) << "row " << y << " filter";
    for (uint32_t x = 0; x < width; ++x) {
      const int screen_row = static_cast<int>(y / 3);
      const uint8_t index = screen_row < 10 ? 0 : picture[(screen_row - 10) * 320 + x / 3];
      for (int k = 0; k < 3; ++k) {
        const int want = palette[index * 3 + k] * 255 / 63;
        wrong += rows[y * (width * 3 + 1) + 1 + x * 3 + k] != want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(IntroEndScreen, ArtworkAboveBlankTextRows) {
  std::vector<uint8_t> s = ReadFile(ENDSCREEN_FILE);
  ASSERT_EQ(s.size(), 4000u);
  for (size_t cell = 9 * 80; cell < 25 * 80; ++cell) {
    ASSERT_EQ(s[cell * 2], ' ') << "row " << cell / 80 << " column " << cell % 80;
    ASSERT_EQ(s[cell * 2 + 1], 0x0F) << "row " << cell / 80 << " column " << cell % 80;
  }
  size_t drawn = 0;
  for (size_t cell = 0; cell < 9 * 80; ++cell) drawn += s[cell * 2] != ' ';
  EXPECT_GT(drawn, 200u) << "rows 0 to 8 hold artwork";
}

// Running the generators again gives the same bytes.
TEST(IntroResources, GeneratorsAreReproducible) {
  const std::string dir = SOURCE_DIR;
  const std::string cmd = std::string(MODGEN) + " " + dir + "/song.txt again.mod && " + PICGEN + " " + dir +
                          "/logo.txt again-picture.bin again-palette.bin && " + ENDGEN + " " + dir +
                          "/endscreen.txt " + dir + "/endscreen.attr again-endscreen.bin";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(ReadFile("again.mod"), ReadFile(MODULE_FILE));
  EXPECT_EQ(ReadFile("again-picture.bin"), ReadFile(PICTURE_FILE));
  EXPECT_EQ(ReadFile("again-palette.bin"), ReadFile(PALETTE_FILE));
  EXPECT_EQ(ReadFile("again-endscreen.bin"), ReadFile(ENDSCREEN_FILE));
}


// The generators refuse bad sources with a message naming the fault.
struct BadSource {
  const char* name;
  const char* tool;     // "modgen", "endgen" or "picgen"
  std::string text;     // the source file
  const char* message;  // part of what the tool must print
};

std::string MinimalSong(const std::string& extra, int patterns = 16, int last = 15) {
  std::string s = "title test\nblock b 9\nC-2 . . . | . . . . | . . . . | . . . .\n" + extra;
  for (int p = 0; p < patterns; ++p) {
    s += "pattern " + std::to_string(p) + "\n" + (p == 0 ? "b - - -\n" : "- - - -\n") +
         "- - - -\n- - - -\n- - - -\n";
  }
  s += "order";
  for (int p = 0; p <= last; ++p) s += " " + std::to_string(p);
  return s + "\n";
}

std::string RunTool(const BadSource& c, int* status) {
  const std::string src = std::string("bad-") + c.tool + ".txt";
  test_support::WriteText(src, c.text);
  std::string cmd;
  if (std::string(c.tool) == "modgen") cmd = std::string(MODGEN) + " " + src + " bad.mod";
  if (std::string(c.tool) == "endgen") cmd = std::string(ENDGEN) + " " + src + " " + SOURCE_DIR "/endscreen.attr bad.bin";
  if (std::string(c.tool) == "picgen") cmd = std::string(PICGEN) + " " + src + " bad-pic.bin bad-pal.bin";
  *status = std::system((cmd + " 2> bad.err").c_str());
  return test_support::ReadText("bad.err");
}

TEST(IntroResources, GeneratorsRejectBadSources) {
  const BadSource cases[] = {
      {"note out of range", "modgen", MinimalSong("block c 9\nC-4 . . . | . . . . | . . . . | . . . .\n"), "bad note 'C-4'"},
      {"short block", "modgen", MinimalSong("block c 9\nC-2 . . . | . . . . | . . . . | . . .\n"), "has 15 cells"},
      {"bad effect", "modgen", MinimalSong("block c 9\nC-2:4 . . . | . . . . | . . . . | . . . .\n"), "bad effect"},
      {"missing pattern", "modgen", MinimalSong("", 15, 14), "pattern 15 missing"},
      {"pattern never played", "modgen", MinimalSong("", 16, 14), "reach every pattern"},
      {"repeated pattern", "modgen", MinimalSong("") + "pattern 0\n", "bad or repeated pattern"},
      {"unknown block", "modgen", MinimalSong("").replace(MinimalSong("").find("b - - -"), 1, "zz"), "unknown block 'zz'"},
      {"glyph outside code page 437", "endgen", "ok\n\xE2\x82\xAC\n", "U+20AC in column 1"},
      {"artwork too tall", "endgen", std::string(10, '\n') + "x\n", "more than 9 rows"},
      {"line too long", "endgen", std::string(81, '#') + "\n", "longer than 80"},
      {"empty logo", "picgen", "; nothing here\n\n", "holds no logo"},
  };
  for (const BadSource& c : cases) {
    int status = 0;
    std::string err = RunTool(c, &status);
    EXPECT_NE(status, 0) << c.name;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
  }
  // The minimal song itself is fine and gives a module of the full form.
  BadSource good{"minimal", "modgen", MinimalSong(""), ""};
  int status = 1;
  RunTool(good, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile("bad.mod").size(), ModuleSize);
}

}  // namespace
