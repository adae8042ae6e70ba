/*
 * Exercises the text file helpers from reading to saving: splitting a stream into lines, scanning
 * integers out of a line, shortening long lines for messages, and replacing a file on disk. The
 * first three work on strings in memory; the save needs a real folder, because links and
 * permissions exist only there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "tests/viewer/model/temp_folder.h"
#include "viewer/model/kx_line_fields.h"
#include "viewer/model/kx_text_file.h"

using namespace Kelvox;
using KelvoxTest::TempFolder;

namespace {

TEST(TextFileTest, LinesKeepEverythingButTheirEnd) {
  std::istringstream in("a\r\nb\rc\n\r\r\nlast\r");
  TKxLineReader reader(in);
  std::string line;
  bool fed = false;
  // One carriage return is dropped, and only right before a line feed: "\r\r\n" leaves "\r", and
  // the unterminated "last\r" keeps its own. The flag tells whether a line feed ended the line.
  const std::pair<std::string, bool> expected[] = {
      {"a", true}, {"b\rc", true}, {"\r", true}, {"last\r", false}};
  for (const auto& [text, line_fed] : expected) {
    ASSERT_TRUE(reader.Next(line, fed));
    EXPECT_EQ(line, text);
    EXPECT_EQ(fed, line_fed) << text;
  }
  EXPECT_FALSE(reader.Next(line, fed));
}

TEST(TextFileTest, IntegersAsPercentDScansThem) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // Leading blanks and trailing text are accepted, but a sign must touch its digits, and a value
  // outside the int range is refused, not clamped.
  const Case cases[] = {
      {"0", true, 0},
      {" \t\v\f-0", true, 0},
      {"+12", true, 12},
      {"0012x", true, 12},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"- 1", false, 0},
      {"x1", false, 0},
  };
  for (const Case& c : cases) {
    int value = 0;
    EXPECT_EQ(TKxLineFields(c.text).Int(value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(TextFileTest, QuotedLinesAreCutAtACharacter) {
  EXPECT_EQ(QuotedLine("short"), "short");
  const std::string exact(kQuotedLineLimit, 'x');
  EXPECT_EQ(QuotedLine(exact), exact);
  // "é" is two bytes; the limit falls inside one of them.
  std::string accents = "a";
  while (accents.size() <= kQuotedLineLimit + 4) accents += "\xc3\xa9";
  const std::string quoted = QuotedLine(accents);
  // After the one-byte "a", characters end at odd lengths only, so the cut moves back one byte
  // from the limit to keep the last character whole.
  EXPECT_EQ(quoted.substr(0, kQuotedLineLimit - 1), accents.substr(0, kQuotedLineLimit - 1));
  EXPECT_EQ(quoted.substr(kQuotedLineLimit - 1), "... (" + std::to_string(accents.size()) + " bytes)");
}

// A save replaces the file a link points to, not the link, and keeps the
// file's permissions; no temporary file is left behind.
TEST(TextFileTest, SaveKeepsLinksAndPermissions) {
  TempFolder folder;
  const std::string target = folder.Write("real.cfg", "old");
  ::chmod(target.c_str(), 0640);
  const std::string link = folder.Path("link.cfg");
  std::filesystem::create_symlink(target, link);

  EXPECT_EQ(SaveTextFile(link, "new text\n"), TKxSaveResult::kSaved);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(TempFolder::Read(target), "new text\n");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask strips the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Dir())) files += entry.exists();
  // The target and the link; a leftover temporary file would make three. Since exists() follows
  // links, a dangling link would not be counted.
  EXPECT_EQ(files, 2);
}

}  // namespace
