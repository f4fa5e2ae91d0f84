// The text record store as the program image carries it: every record's position, length and
// bytes, in store order, and the constraints of the closing page's block-letter logo.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "memory/record_store.h"

namespace {

// The -1 defaults stay in place for a record read without a position, so an expected credit line
// written as {-1, -1, text} compares equal to it.
struct Record {
  int x = -1, y = -1;  // -1 for a credit line, which has no position
  std::string text;    // code page 437 bytes
};

// Reads `count` records at `at`, positioned or not, in the store's layout.
std::vector<Record> ReadRecords(std::size_t& at, int count, bool positioned) {
  const auto store = assets::RecordStore();
  std::vector<Record> records;
  // A store that runs out early gives fewer records than asked for; the size check in
  // ExpectRecords then reports the shortfall.
  for (int i = 0; i < count && at < store.size(); ++i) {
    Record r;
    if (positioned) {
      // Coordinates are 16-bit, low byte first: 95 is stored as 5F 00.
      r.x = store[at] | store[at + 1] << 8;
      r.y = store[at + 2] | store[at + 3] << 8;
      at += 4;
    }
    // One byte of length and no terminator, so a text has at most 255 bytes. A positioned record
    // takes 5 bytes more than its text: 57 for a prologue line of 52.
    const std::size_t length = store[at++];
    r.text.assign(reinterpret_cast<const char*>(&store[at]), length);
    at += length;
    records.push_back(r);
  }
  return records;
}

struct Groups {
  std::vector<Record> prologue, opening, credits, closingCaptions, closingPage;
};

// The groups are told apart here by their record counts alone, and `at` carries on from one call
// to the next. The calls must therefore follow store order, and a wrong count shifts every group
// after it.
Groups ReadStore() {
  Groups g;
  std::size_t at = 0;
  g.prologue = ReadRecords(at, 14, true);
  g.opening = ReadRecords(at, 2, true);
  // Credit lines go straight to their length byte; read as positioned, that byte and the first
  // three of the text would be taken for x and y.
  g.credits = ReadRecords(at, 6, false);
  g.closingCaptions = ReadRecords(at, 7, true);
  g.closingPage = ReadRecords(at, 15, true);
  // An EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value.
  EXPECT_EQ(at, assets::RecordStore().size()) << "bytes after the last ClosingPage record";
  return g;
}

// The size check guards the indexing below. A failed ASSERT leaves only this function, so the
// calling test goes on to its next group.
void ExpectRecords(const std::vector<Record>& actual, const std::vector<Record>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].x, expected[i].x) << "record " << i << ": " << expected[i].text;
    EXPECT_EQ(actual[i].y, expected[i].y) << "record " << i << ": " << expected[i].text;
    EXPECT_EQ(actual[i].text, expected[i].text) << "record " << i;
  }
}

// `text` must not be longer than `length`: the subtraction is unsigned and would wrap.
std::string Padded(const std::string& text, std::size_t length) {
  return text + std::string(length - text.size(), ' ');
}

TEST(RecordStore, GroupsLieWhereTheProgramLooksForThem) {
  const auto marks = memory::FindRecordMarks(assets::RecordStore());
  ASSERT_TRUE(marks.has_value());
  EXPECT_EQ(marks->end, assets::RecordStore().size());
  // Called for its own check that the 44 records use up the store exactly; the result is not
  // needed.
  ReadStore();
}

TEST(RecordStore, ProloguePage) {
  const char* lines[] = {
      "Corwin Lisand Vessmarlowe, an American scientist,",
      "was the leader of the group of scientists who",
      "discovered the nuclear bomb.",
      "Nuclear bomb is too powerful a weapon for Man.",
      "Yet, can you blame C.L.V. for the possibility of",
      "nuclear war?",
      "This is not an ASCII-intro, though you might think",
      "it is. What you soon should be able to see is one",
      "kind of psychedelic protest against nuclear weapons",
      "and France's nuclear tests.",
      "This is also our contribution to Fulminance II",
      "intro competition.",
      "This intro is dedicated to Lisand Vessmarlowe.",
  };
  const int rows[] = {2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 15, 16, 18};
  std::vector<Record> expected;
  // Every line is filled with spaces to 52 columns, 12 to 63. The divider below has the same
  // width: 34 + 15 + 3.
  for (int i = 0; i < 13; ++i) expected.push_back({12, rows[i], Padded(lines[i], 52)});
  // Row 21: a divider flourish of line characters around a small square, ─── ═══ ≡■≡ ═══ ───.
  expected.push_back({12, 21,
                      std::string(34, ' ') + "\xC4\xC4\xC4\xCD\xCD\xCD\xF0\xFE\xF0\xCD\xCD\xCD" +
                          "\xC4\xC4\xC4" + "   "});
  ExpectRecords(ReadStore().prologue, expected);
}

TEST(RecordStore, CaptionsAndCreditLines) {
  const Groups g = ReadStore();
  ExpectRecords(g.opening, {{95, 85, "PRESENTS:"}, {70, 75, "VESSMARLOWE"}});
  // The spaces in front are stored bytes and are compared too, as are those at the end of some
  // closing captions.
  ExpectRecords(g.credits, {{-1, -1, "   VESSMARLOWE"},
                            {-1, -1, "     Credits:"},
                            {-1, -1, "   Code & Music"},
                            {-1, -1, "    by: Quill"},
                            {-1, -1, "  Image Scanned"},
                            {-1, -1, "    by: Tessik"}});
  ExpectRecords(g.closingCaptions, {{60, 40, "VESSMARLOWE"},
                                    {100, 80, "was a"},
                                    {52, 120, "peaceful man,"},
                                    {72, 40, "but he was "},
                                    {90, 80, "ordered "},
                                    {80, 120, "to create "},
                                    {80, 85, "the HELL.."}});
}

TEST(RecordStore, ClosingPageBelowTheLogo) {
  const std::vector<Record> page = ReadStore().closingPage;
  ASSERT_EQ(page.size(), 15u);
  // Skips the five logo rows, leaving ten records.
  ExpectRecords(std::vector<Record>(page.begin() + 5, page.end()),
                {// Row 9: the title over the rule, ▒▓█▌ V E S S M A R L O W E ▐█▓▒.
                 {11, 9, "\xB1\xB2\xDB\xDD V E S S M A R L O W E \xDE\xDB\xB2\xB1"},
                 {10, 10, std::string(33, '\xC4')},
                 {30, 12, "Code & Music by:    Quill"},
                 {30, 13, "Image scanned by:   Tessik"},
                 {30, 14, "Textlogo by:        kav"},
                 {30, 16, "Player:             SONDRIV 1.5"},
                 {30, 17, std::string(20, ' ') + "by K. Brennvall (Murelle)"},
                 {30, 18, "Modifications by:   Quill"},
                 {20, 22, "This intro includes a big hunk of"},
                 {20, 23, "disapproval to the government of France :< !!"}});
}

TEST(RecordStore, ClosingPageLogoIsFiveRowsOfBlocksSignedKav) {
  const std::vector<Record> page = ReadStore().closingPage;
  ASSERT_EQ(page.size(), 15u);
  const std::set<char> blocks{'\xDB', '\xDC', '\xDF', ' '};
  // Gathers the columns drawn in any of the five rows, so a gap counts as blank only if it is
  // blank in all of them.
  std::vector<bool> columnUsed(78, false);
  for (int row = 0; row < 5; ++row) {
    const Record& r = page[static_cast<std::size_t>(row)];
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, row + 1);
    ASSERT_EQ(r.text.size(), 78u) << "row " << row + 1;
    // The last row's final three columns hold the signature, which is not made of blocks.
    const std::size_t drawn = row == 4 ? 75 : 78;
    for (std::size_t c = 0; c < drawn; ++c) {
      EXPECT_TRUE(blocks.count(r.text[c])) << "row " << row + 1 << " column " << c;
      if (r.text[c] != ' ') columnUsed[c] = true;
    }
  }
  EXPECT_EQ(page[4].text.substr(75), "kav");
  // Ten letters, d O R V A S T I l E: ten runs of drawn columns with blank columns between.
  int letters = 0;
  // Counts the columns where a run starts, drawn with a blank to the left: columns 0 to 5 and 7 to
  // 9 drawn would give 2. Column 0 has no left neighbour and is tested first.
  for (std::size_t c = 0; c < 75; ++c) letters += columnUsed[c] && (c == 0 || !columnUsed[c - 1]);
  EXPECT_EQ(letters, 10);
  EXPECT_FALSE(columnUsed[73] || columnUsed[74]) << "the signature needs room";
}

}  // namespace
