/*
 * Pins down the text form of a viewer configuration: what a save writes, what a read takes from
 * whole, damaged and foreign files, and the messages each leaves. Many tests start from one sample
 * configuration and its eleven lines, change or cut a line, and read the text from memory over the
 * defaults; saving and the search for a path go through a temporary folder. A read goes from the
 * top down and stops at the first bad line but keeps what it took before it, so the order of the
 * lines decides what a case expects. Font sizing and fitting a window to a screen are checked on
 * plain values.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "tests/viewer/model/temp_folder.h"
#include "viewer/model/kx_config_file.h"
#include "viewer/model/kx_file_header.h"

using namespace Kelvox;
using KelvoxTest::TempFolder;

namespace {

using Lines = std::vector<std::string>;
using Status = TKxConfigStatus;

// A configuration unlike the defaults in every number the file holds.
TKxConfiguration Sample() {
  TKxConfiguration c;
  c.window = {700, 1024, 250, 140, 90};
  // Written as "0 1056816 -13 1 10": the colour 0x102030 goes out in decimal, and the pitch as a
  // number, 1 for variable and 2 for fixed.
  c.window_font = {0, 0x102030, -13, kPitchVariable, 10, "DejaVu Sans"};
  // The blanks around the name belong to it and must survive the file, and the colour is close to
  // the lowest 32-bit number, so its sign must survive too.
  c.waveform_font = {238, -2147483633, 15, kPitchFixed, 0, "  DejaVu Sans Mono  "};
  TKxDisplaySettings& s = c.colours;
  int32_t n = 1;
  for (int32_t* slot :
       {&s.unknown, &s.high_z, &s.small, &s.medium, &s.weak, &s.large, &s.pull, &s.strong, &s.supply,
        &s.disconnected, &s.cursor[0], &s.cursor[1], &s.cursor[2], &s.cursor[3], &s.text_frame, &s.text_color,
        &s.background, &s.console_text, &s.console_background, &s.bus_z}) {
    *slot = n++;
  }
  s.directional_markers = false;
  s.lock_row_sizes = true;
  return c;
}

// Lines 5 to 15 of the sample as written.
const Lines kSampleLines = {"700 1024 250 140 90",
                            "0 1056816 -13 1 10",
                            "DejaVu Sans",
                            "238 -2147483633 15 2 0",
                            "  DejaVu Sans Mono  ",
                            "1 2 3 4",
                            "5 6 7 8",
                            "9 10 11 12",
                            "13 14 15 16",
                            " 17 0 1 18 19",
                            "20"};

std::string Text(const Lines& lines) {
  std::string text = FileHeader();
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The name serves only the messages, as the text comes from memory. Whatever the read does not
// take keeps its default, which ExpectTaken relies on.
TKxConfigRead ReadText(const std::string& text) {
  std::istringstream in(text);
  return ReadConfiguration(in, "c.cfg", TKxConfiguration{});
}

// What a read took from the sample, in file order: the window size, the
// two fonts, then colour lines 10 to 15 (each told by its first colour).
void ExpectTaken(const TKxConfiguration& got, int parts, const std::string& label) {
  // The sample must differ from the defaults in each field compared here, or a part that was not
  // taken would pass as taken.
  const TKxConfiguration sample = Sample(), defaults;
  // Part numbers count from 0, so parts is how many were taken. With 3, parts 0 to 2 (window size
  // and both fonts) come from the sample and all colours from the defaults; 9 means the whole
  // file.
  auto from = [&](int part) -> const TKxConfiguration& { return parts > part ? sample : defaults; };
  EXPECT_EQ(got.window, from(0).window) << label;
  EXPECT_EQ(got.window_font, from(1).window_font) << label;
  EXPECT_EQ(got.waveform_font, from(2).waveform_font) << label;
  EXPECT_EQ(got.colours.unknown, from(3).colours.unknown) << label;
  EXPECT_EQ(got.colours.medium, from(3).colours.medium) << label;
  EXPECT_EQ(got.colours.weak, from(4).colours.weak) << label;
  EXPECT_EQ(got.colours.supply, from(5).colours.supply) << label;
  EXPECT_EQ(got.colours.cursor[2], from(6).colours.cursor[2]) << label;
  EXPECT_EQ(got.colours.text_color, from(6).colours.text_color) << label;
  EXPECT_EQ(got.colours.background, from(7).colours.background) << label;
  EXPECT_EQ(got.colours.lock_row_sizes, from(7).colours.lock_row_sizes) << label;
  EXPECT_EQ(got.colours.console_background, from(7).colours.console_background) << label;
  EXPECT_EQ(got.colours.bus_z, from(8).colours.bus_z) << label;
}

// The index is that in kSampleLines, 0 to 10, and not the line number in the file. The sample
// itself stays unchanged for the next case.
Lines With(std::size_t index, const std::string& line) {
  Lines lines = kSampleLines;
  lines[index] = line;
  return lines;
}

// count may be at most 11, the size of the sample; a larger one would run past its end.
Lines FirstLines(std::size_t count) { return Lines(kSampleLines.begin(), kSampleLines.begin() + count); }

// The first message of every SmallFiles case, also of those that end in an error: it says that
// reading began, and a complaint follows it.
const std::string kLoadedFrom = "Configuration loaded from c.cfg";

TEST(ConfigFileTest, SavedConfigurationReadsBackTheSame) {
  TempFolder folder;
  const std::string path = folder.Path("kelvox.cfg");
  TKxFileSave save = SaveConfigurationFile(path, Sample());
  EXPECT_TRUE(save.saved);
  EXPECT_EQ(save.messages, Lines{"Saved data in " + path});
  // Line 14 begins with the blank written after line 13.
  EXPECT_EQ(TempFolder::Read(path), Text(kSampleLines));

  TKxConfigRead read = ReadConfigurationFile(path, "", TKxConfiguration{});
  EXPECT_EQ(read.status, Status::kLoaded);
  EXPECT_TRUE(SameInFile(read.configuration, Sample()));
  EXPECT_TRUE(read.window_size && read.window_font && read.waveform_font && read.relayout);
  EXPECT_EQ(read.opened_path, path);
  EXPECT_EQ(read.messages, Lines{"Configuration loaded from " + path});
  // Guards the comparison above: a SameInFile that held any two configurations equal would pass
  // it.
  EXPECT_FALSE(SameInFile(TKxConfiguration{}, Sample()));
}

// A bad line is quoted in the message after its prefix, and a missing one leaves the prefix alone.
// The layout is to be redone once both fonts were read, even if the colours then fail, so relayout
// is true from 3 parts on.
TEST(ConfigFileTest, SmallFiles) {
  struct Case {
    const char* label;
    std::string text;
    Status status;
    int parts;  // taken from the file, in file order
    bool relayout;
    Lines messages;  // after "Configuration loaded from"
  };
  const std::string info = "Can't get configuration info: ";
  const std::string font = "Can't get font info: ";
  const Case cases[] = {
      {"whole", Text(kSampleLines), Status::kLoaded, 9, true, {}},
      {"no final line feed",
       Text(kSampleLines).substr(0, Text(kSampleLines).size() - 1),
       Status::kLoaded,
       9,
       true,
       {}},
      {"line 14 without its blank", Text(With(9, "17 0 1 18 19")), Status::kLoaded, 9, true, {}},
      // Files of earlier versions end with line 14.
      {"without line 15", Text(FirstLines(10)), Status::kLoaded, 8, true, {}},
      {"line 15 with a word", Text(With(10, "ochre")), Status::kBadColours, 8, true, {info + "ochre"}},
      {"line 5 with four numbers",
       Text(With(0, "700 1024 250 140")),
       Status::kBadWindowLine,
       0,
       false,
       {info + "700 1024 250 140"}},
      {"a width too large for an int",
       Text(With(0, "700 1024 250 140 99999999999")),
       Status::kBadWindowLine,
       0,
       false,
       {info + "700 1024 250 140 99999999999"}},
      {"nothing after the header", FileHeader(), Status::kBadWindowLine, 0, false, {info}},
      {"window font with four numbers",
       Text(With(1, "0 1056816 -13 1")),
       Status::kBadFont,
       1,
       false,
       {font + "0 1056816 -13 1"}},
      {"a font height too large",
       Text(With(1, "0 1056816 99999999999 1 10")),
       Status::kBadFont,
       1,
       false,
       {font + "0 1056816 99999999999 1 10"}},
      {"a character set past a byte",
       Text(With(1, "256 0 -13 1 10")),
       Status::kBadFont,
       1,
       false,
       {font + "256 0 -13 1 10"}},
      {"a pitch of three",
       Text(With(1, "0 0 -13 3 10")),
       Status::kBadFont,
       1,
       false,
       {font + "0 0 -13 3 10"}},
      {"window font name missing", Text(FirstLines(2)), Status::kBadFont, 1, false, {font}},
      {"waveform font with a word",
       Text(With(3, "238 x 15 2 0")),
       Status::kBadFont,
       2,
       false,
       {font + "238 x 15 2 0"}},
      {"waveform font missing", Text(FirstLines(3)), Status::kBadFont, 2, false, {font}},
      {"colour line 10 with a colour too large",
       Text(With(5, "1 2 3 4294967295")),
       Status::kBadColours,
       3,
       true,
       {info + "1 2 3 4294967295"}},
      {"colour line 11 with three numbers",
       Text(With(6, "5 6 7")),
       Status::kBadColours,
       4,
       true,
       {info + "5 6 7"}},
      {"line 14 with four numbers",
       Text(With(9, " 17 0 1 18")),
       Status::kBadColours,
       7,
       true,
       {info + " 17 0 1 18"}},
      {"line 14 missing", Text(FirstLines(9)), Status::kBadColours, 7, true, {info}},
      {"empty file",
       "",
       Status::kForeign,
       0,
       false,
       {"File does not appear to be a Kelvox configuration file"}},
      {"a signal list",
       FileHeader() + "Kelvox.top.a 3\n",
       Status::kBadWindowLine,
       0,
       false,
       {info + "Kelvox.top.a 3"}},
      {"binary bytes",
       FileHeader() + std::string("\0\xff\x01\n\x80\n", 6),
       Status::kBadWindowLine,
       0,
       false,
       {info + std::string("\0\xff\x01", 3)}},
  };
  for (const Case& c : cases) {
    TKxConfigRead read = ReadText(c.text);
    EXPECT_EQ(read.status, c.status) << c.label;
    ExpectTaken(read.configuration, c.parts, c.label);
    // These flags follow from the parts: the first is the window size, the second and third are
    // the fonts.
    EXPECT_EQ(read.window_size, c.parts >= 1) << c.label;
    EXPECT_EQ(read.window_font, c.parts >= 2) << c.label;
    EXPECT_EQ(read.waveform_font, c.parts >= 3) << c.label;
    EXPECT_EQ(read.relayout, c.relayout) << c.label;
    Lines messages = {kLoadedFrom};
    messages.insert(messages.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(read.messages, messages) << c.label;
  }
}

TEST(ConfigFileTest, OptionsAreTrueForAnyNumberButZero) {
  for (const char* line : {" 17 7 -1 18 19", " 17 0 0 18 19"}) {
    TKxConfigRead read = ReadText(Text(With(9, line)));
    // Character 4 is the first option, after the leading blank, "17" and a blank: '7' in the first
    // line, '0' in the second. The -1 shows that a negative number also means true.
    const bool on = line[4] != '0';
    EXPECT_EQ(read.configuration.colours.directional_markers, on) << line;
    EXPECT_EQ(read.configuration.colours.lock_row_sizes, on) << line;
  }
}

TEST(ConfigFileTest, CarriageReturnLineEndsRead) {
  std::string text = Text(kSampleLines), crlf;
  // The header and the font names get the extra carriage return too. It must be dropped without
  // taking the blanks at the end of the second name along.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  TKxConfigRead read = ReadText(crlf);
  EXPECT_EQ(read.status, Status::kLoaded);
  EXPECT_TRUE(SameInFile(read.configuration, Sample()));
}

// Font names and numbers lines are read whole, with no piece size: a long
// name stays one name, a long bad line is quoted at a readable length.
TEST(ConfigFileTest, LongLinesAreJudgedWhole) {
  TempFolder folder;
  TKxConfiguration big = Sample();
  big.window_font.name = std::string(1 << 20, 'F');
  // The end of this name looks like a line of font numbers. A reader that cut long lines into
  // pieces could take it for one.
  big.waveform_font.name = std::string(600, 'W') + " 1 2 3 4 5";
  const std::string path = folder.Path("big.cfg");
  ASSERT_TRUE(SaveConfigurationFile(path, big).saved);
  TKxConfigRead read = ReadConfigurationFile(path, "", TKxConfiguration{});
  EXPECT_EQ(read.status, Status::kLoaded);
  EXPECT_TRUE(SameInFile(read.configuration, big));

  // The digits form one number far too large for its field, so the line is refused as a whole.
  read = ReadText(Text(With(1, std::string(1 << 20, '7') + " 0 0 0 0")));
  EXPECT_EQ(read.status, Status::kBadFont);
  ASSERT_EQ(read.messages.size(), 2u);
  // The limit covers the prefix and the quoted part together, for a line of over a million
  // characters.
  EXPECT_LT(read.messages[1].size(), 300u);
  EXPECT_EQ(read.messages[1].rfind("Can't get font info: 7777", 0), 0u);

  // More than 511 characters before a line's last colour: still one line.
  read = ReadText(Text(With(5, "1 2 3" + std::string(600, ' ') + "4")));
  EXPECT_EQ(read.status, Status::kLoaded);
  EXPECT_EQ(read.configuration.colours.medium, 4);
}

TEST(ConfigFileTest, FontNamesAsTheFileCanHoldThem) {
  EXPECT_EQ(StorableFontName("DejaVu Sans"), "DejaVu Sans");
  EXPECT_EQ(StorableFontName("two\nlines"), "two");
  EXPECT_EQ(StorableFontName("ends\r\r"), "ends");
  EXPECT_EQ(StorableFontName(""), "");
  TKxConfiguration odd = Sample();
  // Written as it is, the part after the line feed would stand where the waveform font's numbers
  // belong and shift each later line by one. The save therefore cuts the name at the line feed.
  odd.window_font.name = "Evil\n1 2 3 4 5";
  TKxConfigRead read = ReadText(ConfigurationText(odd));
  EXPECT_EQ(read.status, Status::kLoaded);
  EXPECT_EQ(read.configuration.window_font.name, "Evil");
}

// A relative path that does not open from the working directory is looked
// for in the saved directory, joined with "/".
TEST(ConfigFileTest, RelativePathsFallBackToTheSavedDirectory) {
  TempFolder folder;
  folder.Write("setup.cfg", Text(kSampleLines));
  // A file of this name in the working directory would open at the first try, and the fallback
  // would go untested.
  ASSERT_FALSE(std::filesystem::exists("setup.cfg"));
  // With or without a slash at its end, the saved directory must give the same path with a single
  // slash.
  for (const std::string& saved : {folder.Dir(), folder.Dir() + "/"}) {
    TKxConfigRead read = ReadConfigurationFile("setup.cfg", saved, TKxConfiguration{});
    EXPECT_EQ(read.status, Status::kLoaded) << saved;
    EXPECT_EQ(read.opened_path, folder.Dir() + "/setup.cfg");
    EXPECT_EQ(read.messages, Lines{"Configuration loaded from " + folder.Dir() + "/setup.cfg"});
  }
  struct Miss {
    std::string path, saved;
  };
  // Three ways to miss: the file is in neither place, there is no saved directory to try, and an
  // absolute path, which is not joined to the saved directory although setup.cfg lies there.
  for (const Miss& m :
       {Miss{"absent.cfg", folder.Dir()}, Miss{"setup.cfg", ""}, Miss{"/setup.cfg", folder.Dir()}}) {
    TKxConfigRead read = ReadConfigurationFile(m.path, m.saved, Sample());
    EXPECT_EQ(read.status, Status::kCannotOpen) << m.path;
    EXPECT_FALSE(read.relayout);
    // The sample goes in as the current configuration, so getting it back shows that a failed read
    // neither changes it nor resets it to the defaults.
    EXPECT_TRUE(SameInFile(read.configuration, Sample()));
    EXPECT_EQ(read.messages, Lines{"Can't open " + m.path + " for read"});
  }
  // A folder, and a pipe that would block the window's thread forever:
  // refused without being opened, also under the saved folder.
  const std::string pipe = folder.Path("pipe.cfg");
  // If the pipe were not made, the cases below would test no more than a missing file.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const Miss& m : {Miss{folder.Dir(), folder.Dir()}, Miss{pipe, ""}, Miss{"pipe.cfg", folder.Dir()}}) {
    TKxConfigRead read = ReadConfigurationFile(m.path, m.saved, Sample());
    EXPECT_EQ(read.status, Status::kCannotOpen) << m.path;
    EXPECT_TRUE(SameInFile(read.configuration, Sample()));
    // A relative path is named here as joined to the saved folder, where the thing was found; a
    // file that is nowhere is named as it was asked for.
    const std::string named = m.path.front() == '/' ? m.path : folder.Path(m.path);
    EXPECT_EQ(read.messages,
              (Lines{"Can't open " + named + " for read",
                     named + " is not a regular file (a folder, a pipe or a device is not read)"}));
  }
}

TEST(ConfigFileTest, FontSizes) {
  struct Case {
    int height, size;
    TKxFontSizing sizing;
  };
  // A size above 0 counts as points; otherwise the height without its sign counts as pixels, and
  // with neither the default stays. The lowest int is written as -2147483647 - 1 because
  // 2147483648 does not fit an int, and for the same reason its sign can't simply be dropped
  // before the clamp.
  const Case cases[] = {
      {-13, 10, {TKxFontUnit::kPoints, 10}},  // the size wins over the height
      {-13, 0, {TKxFontUnit::kPixels, 13}},
      {15, 0, {TKxFontUnit::kPixels, 15}},
      {15, -4, {TKxFontUnit::kPixels, 15}},
      {0, 0, {TKxFontUnit::kDefault, 0}},
      {-2147483647 - 1, 0, {TKxFontUnit::kPixels, kLargestFont}},
      {0, 2147483647, {TKxFontUnit::kPoints, kLargestFont}},
  };
  for (const Case& c : cases) {
    TKxFontDescription font;
    font.height = c.height;
    font.size = c.size;
    EXPECT_EQ(FontSizing(font), c.sizing) << c.height << " " << c.size;
  }
}

// A 316-byte file with a window of 2^31 - 1 pixels took 8.9 GB: sizes
// past the largest window, and fonts past the largest size, are taken as
// those with one line each; then the window fits itself to the screen.
TEST(ConfigFileTest, HugeSizesAreClampedWithOneLine) {
  Lines lines = kSampleLines;
  // Four of the five numbers are out of range, -5 below it and 16385 by just one, yet they share a
  // single message; 16384 is still allowed.
  lines[0] = "2147483647 -5 2147483647 16385 16384";
  // The clamp keeps the sign of a height: -2147483648 becomes -400, not 400.
  lines[1] = "0 0 -2147483648 1 0";
  lines[3] = "0 0 0 2 2147483647";
  const TKxConfigRead read = ReadText(Text(lines));
  EXPECT_EQ(read.status, Status::kLoaded);
  EXPECT_EQ(read.configuration.window, (TKxWindowLayout{kWindowSideMax, 0, kWindowSideMax, 16384, 16384}));
  EXPECT_EQ(read.configuration.window_font.height, -kLargestFont);
  EXPECT_EQ(read.configuration.waveform_font.size, kLargestFont);
  EXPECT_EQ(read.messages, (Lines{"Configuration loaded from c.cfg",
                                  "Window sizes outside 0 to 16384 pixels taken as the nearest of them",
                                  "Font size of DejaVu Sans beyond 400 taken as 400",
                                  "Font size of   DejaVu Sans Mono   beyond 400 taken as 400"}));
  // The sample's sizes stay as they are, without a line.
  EXPECT_EQ(ReadText(Text(kSampleLines)).messages, Lines{"Configuration loaded from c.cfg"});

  // On a screen of 1600 by 1000 the first number falls to 1000 and the third to 0, while the last
  // two stay as they are. The result tells whether anything was changed, so the small window gives
  // false.
  TKxWindowLayout window = read.configuration.window;
  EXPECT_TRUE(FitWindowToScreen(window, 1600, 1000));
  EXPECT_EQ(window, (TKxWindowLayout{1000, 0, 0, 16384, 16384}));
  TKxWindowLayout small{500, 700, 200, 100, 80};
  EXPECT_FALSE(FitWindowToScreen(small, 1600, 1000));
}

}  // namespace
