// The build-time checks of trefoil-embed: each limit rejects a file that breaks it, with a
// message that names the property, and the tool names the file and fails the build.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/png.h"
#include "tools/embed/module_check.h"
#include "tools/embed/palette_file.h"
#include "tools/embed/picture_check.h"
#include "tools/embed/record_source.h"
#include "tools/embed/show_reach.h"
#include "tools/embed/text_check.h"
#include "tools/gen_palettes/palette_design.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// 64 rows × 8 channels × 4 bytes a note.
constexpr std::size_t kPatternBytes = 2048;

// Overwrites all four bytes of one note, so a second call on the same cell replaces the first,
// effect included. The period must fit 12 bits and the effect 4, or they spill into the sample
// number's bits.
void SetNote(Bytes& m, int pattern, int row, int channel, int sample, int period, int effect,
             int parameter) {
  // The patterns start after the 1,084-byte header. The sample number is split over the high
  // halves of bytes 0 and 2: sample 1, period 428 (1ACh), effect F with 3 is stored as 01 AC 1F
  // 03.
  std::uint8_t* n = &m[1084 + pattern * kPatternBytes + (row * 8 + channel) * 4];
  n[0] = static_cast<std::uint8_t>((sample & 0xF0) | (period >> 8));
  n[1] = static_cast<std::uint8_t>(period & 0xFF);
  n[2] = static_cast<std::uint8_t>((sample & 0x0F) << 4 | effect);
  n[3] = static_cast<std::uint8_t>(parameter);
}

// 39 orders: pattern 0 for the 38 the show plays, pattern 1 after them; one sample of 16 words.
Bytes SmallModule() {
  // Header, two patterns and 32 sample bytes make 5,212 bytes, the size the generated source is
  // searched for further down. A change of layout here has to be carried over to that test.
  Bytes m(1084 + 2 * kPatternBytes + 32, 0);
  m[950] = 39;
  m[951] = 127;
  // The order table starts at 952. Entries 0 to 37 stay 0 from the fill, so only the 39th has to
  // be written.
  m[952 + 38] = 1;
  const char* signature = "8CHN";
  std::copy(signature, signature + 4, m.begin() + 1080);
  // Sample headers are 30 bytes each from offset 20. The length is a big-endian word at 22 and 23
  // within the header, counted in words, so 16 here stands for the 32 bytes at the end of the
  // file.
  m[20 + 23] = 16;  // sample 1: 16 words
  m[20 + 25] = 64;  // volume
  SetNote(m, 0, 0, 0, 1, 428, 0xF, 3);
  SetNote(m, 0, 8, 1, 0, 214, 0xD, 0x40);  // a break to row 40 is fine
  SetNote(m, 1, 0, 0, 0, 0, 0xB, 0);       // a jump after the show's last order is fine
  return m;
}

// The rejection cases below all start from this module, so its passing shows that it is the single
// spoiled property that gets each of them refused.
TEST(ModuleCheck, AcceptsAModuleWithinTheLimits) {
  EXPECT_EQ(tools::CheckModule(SmallModule()), std::nullopt);
}

// Without its break, the small module plays like the stored one: position 38 comes with the
// 37th order's first row, 1 + 37 × 64 rows of 3 ticks of 20 interrupts (1,000.15 a second)
// after the start; the scene then ends within a frame (14.3 ms).
TEST(ShowReach, PlaysTheModuleToTheShowsEnd) {
  // The break at row 8 would skip rows 9 to 39 of every order and shorten the song. Writing effect
  // 0 over it gives each order its full 64 rows, which the expected time counts on.
  Bytes module = SmallModule();
  SetNote(module, 0, 8, 1, 0, 214, 0, 0);
  const tools::ShowReach reach = tools::PlayAgainstTheShow(module);
  EXPECT_EQ(reach.stall, std::nullopt);
  // One timer interrupt in seconds: a divisor of 1193 on the 1,193,182 Hz clock. The sum below is
  // 7,105 ticks of 20 interrupts, about 142.08 s, plus one frame. The leading 1 there is a single
  // tick, not a row.
  const double interrupt = 1193.0 / 1193182;
  EXPECT_NEAR(reach.musicSeconds, (1 + 37 * 64 * 3) * 20 * interrupt + 0.0143, 0.003);
}

TEST(ShowReach, RefusesEveryModuleWithWhichTheShowStallsNamingWhere) {
  struct Case {
    const char* stall;
    std::function<void(Bytes&)> spoil;
  };
  // Each case names a part of the expected message and a change to a fresh small module. The third
  // leaves out the measured time in front of "ms", so the match does not depend on its digits.
  const Case cases[] = {
      // The module that showed it: every pattern breaks on its first row, so the pattern row
      // never leaves 64 and the show waits at its start for good.
      {"the show stalls at its start, at song position 1, row 64: it waits for the pattern row "
       "to change from 64, and in an hour of emulated time it never does",
       [](Bytes& m) {
         // The break goes into channel 3 because channel 0 of row 0 is taken in both patterns: by
         // the speed in pattern 0 and by the jump in pattern 1.
         SetNote(m, 0, 0, 3, 0, 0, 0xD, 0x00);
         SetNote(m, 1, 0, 3, 0, 0, 0xD, 0x00);
       }},
      // Speed 31 at tempo 32: a row of 2.6 s, an order of 165 s, position 38 after 1.7 hours.
      {"scene 13 ends at song position 23, which the song does not reach within an hour",
       [](Bytes& m) {
         // The break goes first, so that an order lasts its full 165 s. Position 23 then comes
         // after 22 orders, 22 × 165 = 3,630 s, just past the hour. Effect F takes 31 as a speed
         // but 32 as a tempo, so the two notes below set different things.
         SetNote(m, 0, 8, 1, 0, 214, 0, 0);
         SetNote(m, 0, 0, 0, 1, 428, 0xF, 31);
         SetNote(m, 0, 0, 2, 0, 0, 0xF, 32);
       }},
      // Orders 1 to 37 break on their first row at speed 1 and tempo 255: 9.8 ms each.
      {"ms, less than one frame (14.3 ms), so the show may not see it",
       [](Bytes& m) {
         // The order table is turned round: pattern 0 plays first, to set speed and tempo, then
         // pattern 1 fills orders 1 to 37. Both patterns stay named in the table, so the file's
         // size still fits its contents.
         for (int k = 1; k < 38; ++k) m[952 + k] = 1;
         m[952 + 38] = 0;
         // Channel 0 of this row still holds speed 3; the 9.8 ms an order relies on the 1 from
         // this later channel taking its place.
         SetNote(m, 0, 0, 2, 0, 0, 0xF, 1);
         SetNote(m, 0, 0, 3, 0, 0, 0xF, 255);
         SetNote(m, 1, 0, 0, 0, 0, 0, 0);  // pattern 1's jump now plays in the show: gone
         SetNote(m, 1, 0, 3, 0, 0, 0xD, 0x00);
       }},
  };
  for (const Case& c : cases) {
    Bytes module = SmallModule();
    c.spoil(module);
    ASSERT_EQ(tools::CheckModule(module), std::nullopt) << c.stall;  // within the static limits
    const tools::ShowReach reach = tools::PlayAgainstTheShow(module);
    // ASSERT leaves the test here when there is no stall; the next line dereferences the optional
    // and must not be reached with an empty one.
    ASSERT_TRUE(reach.stall.has_value()) << c.stall;
    EXPECT_NE(reach.stall->find(c.stall), std::string::npos) << *reach.stall;
  }
}

TEST(ModuleCheck, RejectsEachBrokenLimitNamingIt) {
  struct Case {
    const char* limit;
    std::function<void(Bytes&)> spoil;
  };
  // The size and length cases sit one step outside their limit, such as 64385 bytes against
  // 64,384, or 1083 against 1,084. Sample 2's header starts at 20 + 30 = 50, so 40h in its high
  // length byte makes 4000h = 16384 words. A pattern number past the song's length still counts,
  // since the highest one in the whole table decides where the sample data begins.
  const Case cases[] = {
      {"more than the 64,384", [](Bytes& m) { m.resize(64385); }},
      {"shorter than the 1,084-byte", [](Bytes& m) { m.resize(1083); }},
      {"signature is not \"8CHN\"", [](Bytes& m) { m[1081] = 'M'; }},
      {"song length 37", [](Bytes& m) { m[950] = 37; }},
      {"song length 129", [](Bytes& m) { m[950] = 129; }},
      {"names 3 patterns", [](Bytes& m) { m[952 + 100] = 2; }},  // entries past the song count
      {"sample 2: 16384 words", [](Bytes& m) { m[50 + 22] = 0x40; }},
      {"run 2 bytes past the end", [](Bytes& m) { m.resize(m.size() - 2); }},
      {"sample 1: finetune 16", [](Bytes& m) { m[20 + 24] = 16; }},
      {"pattern 0 row 3 channel 2: sample number 32",
       [](Bytes& m) { SetNote(m, 0, 3, 2, 32, 0, 0, 0); }},
      {"pattern 0 row 4 channel 7: period 857",
       [](Bytes& m) { SetNote(m, 0, 4, 7, 1, 857, 0, 0); }},
      {"pattern 0 row 63 channel 0: position jump",
       [](Bytes& m) { SetNote(m, 0, 63, 0, 0, 0, 0xB, 5); }},
      {"pattern 1 row 9 channel 1: pattern break to row 64",
       [](Bytes& m) { SetNote(m, 1, 9, 1, 0, 0, 0xD, 0x5E); }},
      {"pattern 1 row 9 channel 1: pattern break to row 64",
       [](Bytes& m) { SetNote(m, 1, 9, 1, 0, 0, 0xD, 0x5F); }},
  };
  for (const Case& c : cases) {
    Bytes m = SmallModule();
    c.spoil(m);
    const auto problem = tools::CheckModule(m);
    ASSERT_TRUE(problem.has_value()) << c.limit;
    EXPECT_NE(problem->find(c.limit), std::string::npos) << *problem;
  }
}

// A blank picture of the one accepted size, 320 × 200 = 64,000 pixels. The fill should be a value
// the tested kind allows, so that only the pixels changed through Set can break a limit.
tools::IndexedImage Picture(std::uint8_t fill) {
  tools::IndexedImage image;
  image.width = 320;
  image.height = 200;
  image.pixels.assign(64000, fill);
  image.palette.resize(256);
  return image;
}

// There is no range check: x must be 0 to 319 and y 0 to 199. An x of 320 would land on the first
// pixel of the next row.
void Set(tools::IndexedImage& image, int x, int y, std::uint8_t value) {
  image.pixels[static_cast<std::size_t>(y) * 320 + x] = value;
}

TEST(PictureCheck, AcceptsPicturesAtTheEdgesOfTheirLimits) {
  // 91 is the highest value a portrait may use, and (319, 199) is the last of the 64,000 pixels,
  // so this also shows that the check reads to the end without going wrong there.
  tools::IndexedImage portrait = Picture(0);
  Set(portrait, 319, 199, 91);
  EXPECT_EQ(tools::CheckPicture(portrait, tools::PictureKind::Portrait), std::nullopt);
  tools::IndexedImage trefoil = Picture(63);
  Set(trefoil, 0, 0, 0);
  EXPECT_EQ(tools::CheckPicture(trefoil, tools::PictureKind::Trefoil), std::nullopt);
  tools::IndexedImage logo = Picture(0);
  // These two pixels are opposite corners of the area the logo may use, columns 73 to 243 and rows
  // 27 to 169, both ends included. The rejection cases below put a pixel one step outside each
  // side.
  Set(logo, 73, 27, 91);
  Set(logo, 243, 169, 91);
  EXPECT_EQ(tools::CheckPicture(logo, tools::PictureKind::Logo), std::nullopt);
}

TEST(PictureCheck, RejectsEachBrokenLimitNamingThePixel) {
  struct Case {
    tools::PictureKind kind;
    std::uint8_t fill;
    int x, y;
    std::uint8_t value;
    const char* message;
  };
  using K = tools::PictureKind;
  // One pixel is changed on an otherwise valid background, so the coordinates in the message can
  // only be that pixel's. The trefoil needs 63 as its fill because its pictures hold 0 and 63
  // only.
  const Case cases[] = {
      {K::Portrait, 0, 5, 6, 92, "pixel (5, 6) has value 92; the portrait uses 0 to 91"},
      {K::Trefoil, 63, 10, 0, 62, "pixel (10, 0) has value 62; the trefoil uses only 0"},
      {K::Logo, 0, 100, 50, 90, "pixel (100, 50) has value 90; the logo uses only 0 and 91"},
      {K::Logo, 0, 100, 26, 91, "pixel (100, 26) has value 91; rows 0 to 26 and 170 to 199"},
      {K::Logo, 0, 100, 170, 91, "pixel (100, 170) has value 91; rows 0 to 26"},
      {K::Logo, 0, 72, 100, 91, "pixel (72, 100) has value 91; the logo must lie within columns"},
      {K::Logo, 0, 244, 100, 91, "pixel (244, 100)"},
  };
  for (const Case& c : cases) {
    tools::IndexedImage image = Picture(c.fill);
    Set(image, c.x, c.y, c.value);
    const auto problem = tools::CheckPicture(image, c.kind);
    ASSERT_TRUE(problem.has_value()) << c.message;
    EXPECT_NE(problem->find(c.message), std::string::npos) << *problem;
  }
  tools::IndexedImage small = Picture(0);
  // Height and pixel count shrink together, so the image stays consistent in itself and the size
  // alone is wrong. The message is compared whole here, not as a part.
  small.height = 199;
  small.pixels.resize(320 * 199);
  EXPECT_EQ(tools::CheckPicture(small, K::Portrait), "320×199 pixels, the picture must be 320×200");
}

std::string PaletteText() {
  return tools::FormatGimpPalette("StoredPalette4", tools::DesignedPalette(4));
}

TEST(PaletteFileCheck, ReadsBackWhatIsWrittenAndAcceptsAnyEightBitValue) {
  tools::DacPalette dac{};
  ASSERT_EQ(tools::ParseGimpPalette(PaletteText(), dac), std::nullopt);
  const tools::PaletteValues designed = tools::DesignedPalette(4);
  EXPECT_TRUE(std::equal(dac.begin(), dac.end(), designed.begin()));
  // A hand-edited entry: 200 lies nearest 49 (197.1), 201 nearest 50 (202.4).
  std::string text = PaletteText();
  // Only the 11 characters of the three numbers are replaced; the tab and "0:" in the search text
  // pin it to entry 0. It relies on palette 4 having black there: with no match, replace would
  // throw.
  text.replace(text.find("  0   0   0\t0:"), 11, "200 201 255");
  ASSERT_EQ(tools::ParseGimpPalette(text, dac), std::nullopt);
  EXPECT_EQ(dac[0], 49);
  EXPECT_EQ(dac[1], 50);
  EXPECT_EQ(dac[2], 63);
}

TEST(PaletteFileCheck, RejectsFilesThatAreNotA256EntryPalette) {
  const std::string good = PaletteText();
  // The text ends in a newline, so the search starts one character before it and finds the end of
  // the line above. Cutting at lastLine therefore drops exactly entry 255.
  const std::size_t lastLine = good.rfind('\n', good.size() - 2) + 1;
  struct Case {
    std::string text;
    const char* problem;
  };
  const Case cases[] = {
      {"JASC-PAL\n" + good.substr(13), "not a GIMP palette"},
      {good.substr(0, lastLine), "255 colour entries, a palette needs exactly 256"},
      {good + "1 2 3\n", "more than 256 colour entries (line 265)"},
      {good.substr(0, lastLine) + "63 256 0\n", "line 264 (entry 255): component 256 is above 255"},
      {good.substr(0, lastLine) + "63 x 0\n", "line 264 (entry 255): expected three numbers"},
  };
  for (const Case& c : cases) {
    tools::DacPalette dac{};
    const auto problem = tools::ParseGimpPalette(c.text, dac);
    ASSERT_TRUE(problem.has_value()) << c.problem;
    EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
  }
}

// A small but complete source: every group with its count of one-character records.
std::string TextSource(const std::string& firstPrologueRecord = "12 2 3 \"a{C4*2}\"") {
  std::string s = "# a comment\n[ProloguePage]\n" + firstPrologueRecord + "\n";
  for (int i = 1; i < 14; ++i) s += "0 " + std::to_string(i + 2) + " 1 \"x\"\n";
  s += "[OpeningCaptions]\n95 85 9 \"PRESENTS:\"\n0 0 1 \"y\"\n[CreditLines]\n";
  for (int i = 0; i < 6; ++i) s += "1 \"z\"\n";
  s += "[ClosingCaptions]\n";
  for (int i = 0; i < 7; ++i) s += "0 0 1 \"w\"\n";
  s += "\n[ClosingPage]\n";
  for (int i = 0; i < 15; ++i) s += "0 " + std::to_string(i) + " 2 \"█▄\"\n";
  return s;
}

TEST(RecordSourceCheck, CompilesTheNotationIntoTheStoreLayout) {
  Bytes store;
  ASSERT_EQ(tools::CompileRecordStore(TextSource(), store), std::nullopt);
  // The first record: x 12, y 2 (little-endian words), length 3, 'a', C4h, C4h.
  const Bytes first = {12, 0, 2, 0, 3, 'a', 0xC4, 0xC4};
  // Checked from the front and from the back: together with the exact size below, this shows that
  // neither group names nor comments leave bytes in the store.
  EXPECT_TRUE(std::equal(first.begin(), first.end(), store.begin()));
  const Bytes last = {0, 0, 14, 0, 2, 0xDB, 0xDC};
  EXPECT_TRUE(std::equal(last.begin(), last.end(), store.end() - 7));
  // A positioned record takes 4 bytes of coordinates, 1 of length and its characters; a credit
  // line has no coordinates. The terms are the first record, 13 prologue records, "PRESENTS:" (5 +
  // 9 = 14), "y", 6 credit lines, 7 closing captions and 15 page rows: 265 bytes.
  EXPECT_EQ(store.size(), 8 + 13 * 6 + 14 + 6 + 6 * 2 + 7 * 6 + 15 * 7u);
}

TEST(RecordSourceCheck, RejectsEachBrokenLimitNamingTheLine) {
  struct Case {
    std::string source;
    const char* problem;
  };
  // The edits find their place by exact text and replace a fixed number of characters, so a change
  // to TextSource's records has to be matched here. Renaming a group, not removing it, shows that
  // the groups must come in their set order.
  std::string noGroup = TextSource();
  noGroup.replace(noGroup.find("[CreditLines]"), 13, "[ClosingCaptions]");
  std::string extraRecord = TextSource();
  extraRecord.insert(extraRecord.find("[OpeningCaptions]"), "0 20 1 \"x\"\n");
  std::string shortPage = TextSource();
  shortPage.erase(shortPage.find("0 3 1 \"x\"\n"), 10);
  std::string badCaption = TextSource();
  badCaption.replace(badCaption.find("0 0 1 \"y\""), 9, "310 0 1 \"y\"");
  std::string wideCredit = TextSource();
  wideCredit.replace(wideCredit.find("1 \"z\""), 5, "21 \"" + std::string(21, 'z') + "\"");
  std::string blockCaption = TextSource();
  blockCaption.replace(blockCaption.find("0 0 1 \"w\""), 9, "0 0 1 \"{DB}\"");
  // Some limits are met exactly: "79 24" is the last cell of the page, so the second of two
  // characters has nowhere to go, and the long credit line has 21 characters against 20. The
  // stated length counts characters after the braces are expanded: "a{C4*2}" is 3.
  const Case cases[] = {
      {TextSource("12 2 4 \"a{C4*2}\""), "line 3: length 4 stated, but the text has 3"},
      {TextSource("12 2 1 \"☃\""), "line 3: \"☃\" is not a code page 437 character"},
      {TextSource("12 2 1 \"{G0}\""), "line 3: a brace must open {HH} or {HH*N}"},
      {TextSource("12 2 0 \"\""), "line 3: length 0, not 1 to 255"},
      {TextSource("79 24 2 \"ab\""), "line 3: the record runs past the end of the 80×25 page"},
      {TextSource("12 2 \"x\""), "line 3: a record takes X Y LENGTH"},
      {TextSource("12 2 1 \"x\" # note"), "line 3: nothing may follow the closing quote"},
      {noGroup, "expected the group [CreditLines] here"},
      {extraRecord, "more than 14 records in [ProloguePage]"},
      {shortPage, "[ProloguePage] has 13 records, it needs 14"},
      {badCaption, "the caption does not fit in the 320×200 picture"},
      {wideCredit, "a credit line holds at most 20 characters"},
      {blockCaption, "captions and credit lines use characters 32 to 126 only"},
      {TextSource().substr(0, TextSource().find("[ClosingPage]")),
       "the group [ClosingPage] is missing"},
  };
  for (const Case& c : cases) {
    Bytes store;
    const auto problem = tools::CompileRecordStore(c.source, store);
    ASSERT_TRUE(problem.has_value()) << c.problem;
    EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
  }
}

TEST(TextCheck, NamesTheLineColumnAndBytesOfWhatIsNotCleanUtf8) {
  struct Case {
    std::string text;
    const char* problem;  // nothing when the text is clean
  };
  const Case cases[] = {
      {"plain\nlines\n", nullptr},
      {"\xE2\x96\x88 \xF0\x9F\x98\x80 \xC3\xA9\n", nullptr},  // █, an emoji, é
      {"\xEF\xBB\xBF[ProloguePage]\n", "line 1: the file begins with a UTF-8 byte-order mark"},
      {std::string("ab\ncd\nx\0y\n", 10), "line 3, column 2 (byte 7 of the file): a NUL byte (00)"},
      {"a\n\"caf\xC3\"\n", "line 2, column 5 (byte 6 of the file): the bytes C3 are not"},
      {"\xE2\x96", "line 1, column 1 (byte 0 of the file): the bytes E2 96 are not"},
      {"x\xC0\xAF", "column 2 (byte 1 of the file): the bytes C0 AF are not"},  // overlong '/'
      {"\xED\xA0\x80", "the bytes ED A0 80 are not"},                           // a surrogate
      {"\xF5\x80\x80\x80", "the bytes F5 80 80 80 are not"},                    // past U+10FFFF
      {"\xFF", "the bytes FF are not"},
      {"\x80", "the bytes 80 are not"},
  };
  for (const Case& c : cases) {
    const auto problem = tools::CheckTextBytes(c.text);
    if (c.problem == nullptr) {
      EXPECT_EQ(problem, std::nullopt) << c.text;
    } else {
      ASSERT_TRUE(problem.has_value()) << c.problem;
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
}

// The tool as the build runs it, on a complete set of files in a scratch folder.
class EmbedTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own for each run, so that two test runs at once never share one.
    std::string pattern =
        (std::filesystem::path(::testing::TempDir()) /
         ("trefoil-embed-" +
          std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-XXXXXX"))
            .string();
    // mkdtemp writes the folder's real name over the X's in pattern, so dir_ can only be taken
    // from it afterwards. On failure ASSERT ends SetUp before any file is written.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Every file written here keeps its limits, so each test spoils only what it is about and the
    // tool's errors can be traced to that.
    Write("music.mod", SmallModule());
    WritePicture("portrait.png", Picture(0));
    WritePicture("trefoil.png", Picture(63));
    WritePicture("logo.png", Picture(0));
    const std::string texts = TextSource();
    Write("texts.txt", Bytes(texts.begin(), texts.end()));
    for (int p = 0; p < 7; ++p) {
      const std::string text =
          tools::FormatGimpPalette(tools::StoredPaletteName(p), tools::DesignedPalette(p));
      Write(tools::StoredPaletteFileName(p), Bytes(text.begin(), text.end()));
    }
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  void WritePicture(const std::string& name, const tools::IndexedImage& image) {
    Write(name, tools::EncodePng(image));
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs the tool; its exit status, with standard error in `messages`.
  int Run(std::string& messages) {
    // A tool that hangs on a file fails the test instead of stopping it.
    std::string command = "timeout 60 " + std::string(TREFOIL_EMBED_TOOL) + " --module " +
                          Path("music.mod") + " --portrait " + Path("portrait.png") +
                          " --trefoil " + Path("trefoil.png") + " --logo " + Path("logo.png") +
                          " --texts " + Path("texts.txt") + " --output " + Path("out.cpp");
    // The palettes go in as repeated options in index order, 0 to 6, under the same names SetUp
    // wrote them.
    for (int p = 0; p < 7; ++p) command += " --palette " + Path(tools::StoredPaletteFileName(p));
    // popen reads standard output only, so standard error is joined to it.
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[256];
    messages.clear();
    while (std::fgets(buffer, sizeof buffer, pipe)) messages += buffer;
    const int status = pclose(pipe);
    // -1 stands for a tool that could not be started or did not exit by itself, and a timeout
    // gives 124. Neither can pass for the 1 the tests expect from a refused file.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path dir_;
};

TEST_F(EmbedTool, WritesTheSourceWhenEveryFileKeepsItsLimits) {
  std::string messages;
  ASSERT_EQ(Run(messages), 0) << messages;
  std::ifstream in(Path("out.cpp"));
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // 5212 is the size of SmallModule: 1084 + 2 × 2048 + 32.
  EXPECT_NE(source.find("std::span<const std::uint8_t> Module() { return {kModule, 5212}; }"),
            std::string::npos);
  EXPECT_NE(source.find("Palette(int index)"), std::string::npos);
}

TEST_F(EmbedTool, FailsNamingEveryBadFileAndItsPropertyAndLeavesNoSource) {
  std::string messages;
  // The good run comes first on purpose: it leaves an out.cpp behind, so the last check shows that
  // a failing run removes an earlier result and does not merely skip writing one.
  ASSERT_EQ(Run(messages), 0) << messages;
  tools::IndexedImage logo = Picture(0);
  Set(logo, 10, 100, 91);
  WritePicture("logo.png", logo);
  std::filesystem::remove(dir_ / "trefoil.png");
  // Two files are bad at once, and both messages are expected from this one run, so the tool must
  // go on checking after its first error.
  EXPECT_EQ(Run(messages), 1);
  EXPECT_NE(messages.find("error: " + Path("logo.png") +
                          ": pixel (10, 100) has value 91; the logo must lie within columns"),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find("error: " + Path("trefoil.png") + ": the file is missing"),
            std::string::npos)
      << messages;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.cpp"));
}

// The build refuses the module with which the show never ends, naming where it stalls.
TEST_F(EmbedTool, RefusesAModuleWithWhichTheShowNeverEnds) {
  // The same change as the first stall case above, which the static module check accepts; the tool
  // therefore has to play the module to refuse it.
  Bytes module = SmallModule();
  SetNote(module, 0, 0, 3, 0, 0, 0xD, 0x00);
  SetNote(module, 1, 0, 3, 0, 0, 0xD, 0x00);
  Write("music.mod", module);
  std::string messages;
  EXPECT_EQ(Run(messages), 1);
  EXPECT_NE(messages.find("error: " + Path("music.mod") +
                          ": the show stalls at its start, at song position 1, row 64"),
            std::string::npos)
      << messages;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.cpp"));
}

// A FIFO (or any file that is not a regular one) would block the build; a picture that
// declares a huge size would take its memory before its size is seen. Both are refused first.
TEST_F(EmbedTool, RefusesNonRegularFilesAndPicturesOfTheWrongSizeBeforeReadingThem) {
  std::filesystem::remove(dir_ / "texts.txt");
  // Opening a FIFO for reading waits for a writer, and none ever comes here. A tool that tried
  // would be ended by the timeout in Run, with a status other than 1.
  ASSERT_EQ(mkfifo(Path("texts.txt").c_str(), 0600), 0);
  std::filesystem::remove(dir_ / "music.mod");
  std::filesystem::create_directory(dir_ / "music.mod");
  // A 320×200 picture whose header (its CRC made true) declares 16384×16384.
  Bytes huge = tools::EncodePng(Picture(0));
  // Width and height are big-endian words at 16 and 20. Their top bytes are already 0 for a
  // 320×200 picture, so setting the other three gives 00 00 40 00 = 16384.
  for (std::size_t at : {16, 20}) huge[at + 1] = 0, huge[at + 2] = 0x40, huge[at + 3] = 0;
  // The CRC covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, and is stored high
  // byte first at 29. Without the new CRC the file could be refused as damaged and the size check
  // would go untested.
  const auto crc = static_cast<std::uint32_t>(crc32(0L, huge.data() + 12, 17));
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  Write("portrait.png", huge);
  std::string messages;
  EXPECT_EQ(Run(messages), 1);
  for (const std::string& expected :
       {Path("texts.txt") + ": not a regular file (a FIFO, a device or a socket)",
        Path("music.mod") + ": a folder, not a file",
        Path("portrait.png") + ": 16384×16384 pixels, the picture must be 320×200"}) {
    EXPECT_NE(messages.find("error: " + expected), std::string::npos) << messages;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.cpp"));
}

}  // namespace
