// The waveform painter on small offscreen images, checked at chosen
// pixels: buses with "no dump" and dense columns, x and z stretches, the
// strength colours, events, the analog styles and small cells; the texts
// cut to their boxes; and a sparse dump drawn from the swept walk and from
// the plain one, which must give the same picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <string>
#include <vector>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/kx_colour.h"
#include "viewer/model/kx_display_settings.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/kx_text_fit.h"
#include "viewer/waveform/kx_wave_painter.h"
#include "viewer/waveform/kx_wave_render.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_time_ruler.h"
#include "viewer/waveform/model/kx_wave_walk.h"
#include "viewer/waveform/model/kx_waveform_model.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// Strength classes in the logic code.
int Code(int value, int class0 = 6, int class1 = 6, int flags = 0) {
  // The value sits in the low bits (0, 1, 2 for x, 3 for z), class0 in bits 16 to 19 and class1 in
  // bits 20 to 23. Code(1, 6, 7) gives 0x760001. A class must stay below 16, or it runs into the
  // next field; the flags used here, 0x10 and 0x20, lie between value and classes.
  return value | class0 << 16 | class1 << 20 | flags;
}

// Builds a step by hand, as a walk would deliver it. The pixel is simply the time, which holds
// only with the ruler that Draw sets up, 0 to 100 over 100 pixels. A null text leaves has_text
// unset, which differs from an empty text.
TKxTraceStep Step(uint64_t t, int flags, int code = 0, const char* text = nullptr, std::size_t changes = 1) {
  TKxTraceStep step;
  step.time = t;
  step.flags = flags;
  step.x = static_cast<int>(t);
  step.code = code;
  step.changes = changes;
  if (text) {
    step.has_text = true;
    step.text = text;
  }
  return step;
}

// The row has no variable. Draw hands the painter a ready trace, so flags, format and, for reals,
// the limits are what a test has to fill in.
TKxWaveWire Row(uint32_t flags, int format = kFormatBinary) {
  TKxWaveWire row;
  row.flags = flags;
  row.format = format;
  return row;
}

// The three kinds share the logic class and differ in the added bits: range and vector bits make a
// bus, the event kind makes ticks.
const uint32_t kScalarRow = kTypeClassLogic;
const uint32_t kBusRow = kTypeClassLogic | kTypeRanged | kRowVector;
const uint32_t kEventRow = kTypeClassLogic | kTypeKindEvent;

// One waveform cell of 100 pixels over times 0..100, one pixel a step.
class WavePainterTest : public ::testing::Test {
 protected:
  // Paints one row from the given steps and returns the picture. The gray fill differs from a
  // painted background, so a pixel the painter skipped can be told apart. The painter and fit_
  // must get the same font, or texts would be measured in one and drawn in another.
  QImage Draw(const TKxWaveWire& row, std::vector<TKxTraceStep> steps, int height = 24) {
    TKxRowTrace trace;
    trace.has_history = true;
    trace.steps = std::move(steps);
    QImage image(100, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    painter.setFont(RenderFont());
    fit_.SetFont(RenderFont());
    TKxTimeRuler ruler;
    ruler.SetRange(Time(0), Time(100), 0, 100);
    TKxWavePainter(painter, settings_, fit_, TextHeight()).DrawRow(row, trace, ruler, {0, 0, 100, height});
    return image;
  }
  // The sample string has capitals and descenders, so its box covers the full height of a line; 2
  // pixels are added to it.
  int TextHeight() const { return QFontMetrics(RenderFont()).boundingRect("WpMgjq").height() + 2; }
  QColor Colour(int32_t c) const { return QtColour(c); }
  static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

  TKxDisplaySettings settings_;
  TKxTextFit fit_;
};

// Cell of 24: margins of 3, levels at 3, 12 and 21.
constexpr int kHigh = 3, kMid = 12, kLow = 21;

TEST_F(WavePainterTest, BusWithoutARecordBeforeTheViewStartsWithNoDump) {
  // No step is marked kRulerBefore, so nothing gives a value for the pixels left of 90.
  const QImage image = Draw(Row(kBusRow), {Step(90, kRulerInside, 0, "5")});
  EXPECT_EQ(At(image, 80, kMid), Colour(settings_.unknown));      // the "no dump" box, past its text
  EXPECT_EQ(At(image, 90, kMid), Colour(settings_.text_frame));   // the change's edge
  EXPECT_EQ(At(image, 50, kHigh), Colour(settings_.text_frame));  // the rails
  EXPECT_EQ(At(image, 95, kLow), Colour(settings_.text_frame));
  EXPECT_EQ(At(image, 95, kMid), Colour(settings_.background));
}

TEST_F(WavePainterTest, DenseColumnsAreMarksAndAnXAmongThemShows) {
  const QImage image =
      Draw(Row(kBusRow), {Step(0, kRulerBefore, 0, "1"), Step(40, kRulerInside, 0, nullptr, 5),
                          Step(41, kRulerInside, 0, nullptr, 3), Step(70, kRulerInside, 0, "2", 2)});
  // Both columns hold several changes and no text, and are filled at mid height where a quiet bus
  // shows background. Column 42 shows that the mark doesn't run on.
  for (int x : {40, 41}) EXPECT_EQ(At(image, x, kMid), Colour(settings_.text_frame)) << x;
  EXPECT_EQ(At(image, 42, kMid), Colour(settings_.background));
  TKxTraceStep glitch = Step(70, kRulerInside, 0, "2", 2);
  // The text of this column is still "2". The flag alone says that an x was among its changes, and
  // it colours the column from the upper rail to the lower one.
  glitch.unknown = true;
  const QImage with_x = Draw(Row(kBusRow), {Step(0, kRulerBefore, 0, "1"), glitch});
  EXPECT_EQ(At(with_x, 70, kMid), Colour(settings_.unknown));
  EXPECT_EQ(At(with_x, 70, kHigh), Colour(settings_.unknown));
  EXPECT_EQ(At(with_x, 70, kLow), Colour(settings_.unknown));
}

TEST_F(WavePainterTest, XIsARedBoxBetweenChangesAndZALineAtMidHeight) {
  // The levels are 0 up to 30, x up to 70, then 1, so each of the pixels below lies well inside
  // one stretch or on an edge.
  const QImage image = Draw(Row(kScalarRow), {Step(0, kRulerBefore, Code(0)), Step(30, kRulerInside, Code(2)),
                                              Step(70, kRulerInside, Code(1))});
  const QColor strong = Colour(settings_.strong);
  EXPECT_EQ(At(image, 10, kLow), strong);
  EXPECT_EQ(At(image, 60, kMid), Colour(settings_.unknown));
  EXPECT_EQ(At(image, 50, kHigh), strong);  // the box's outline, in the pen of the level before
  EXPECT_EQ(At(image, 50, kLow), strong);
  EXPECT_EQ(At(image, 85, kHigh), strong);
  EXPECT_EQ(At(image, 70, 6), strong);  // the edge up from mid height
  EXPECT_EQ(At(image, 85, kLow), Colour(settings_.background));

  // A lone step before the view sets the level for the full width.
  const QImage z = Draw(Row(kScalarRow), {Step(0, kRulerBefore, Code(3))});
  EXPECT_EQ(At(z, 50, kMid), strong);
  EXPECT_EQ(At(z, 50, kHigh), Colour(settings_.background));
  EXPECT_EQ(At(z, 50, kLow), Colour(settings_.background));
}

// A bus all x: a box in the Unknown colour; all z: a line at mid height
// in its own colour without rails; some x or z digits: the box with its
// rails in the Unknown colour. Characters are no digits.
TEST_F(WavePainterTest, BusesAllXAllZAndSomeOfThem) {
  const QImage image = Draw(Row(kBusRow, kFormatHex),
                            {Step(0, kRulerBefore, 0, "xx"), Step(25, kRulerInside, 0, "zz"),
                             Step(50, kRulerInside, 0, "3Z"), Step(75, kRulerInside, 0, "1f")});
  EXPECT_EQ(At(image, 20, kMid + 3), Colour(settings_.unknown));
  EXPECT_EQ(At(image, 20, kHigh), Colour(settings_.text_frame));
  EXPECT_EQ(At(image, 40, kMid), Colour(settings_.bus_z));
  EXPECT_EQ(At(image, 40, kHigh), Colour(settings_.background));
  EXPECT_EQ(At(image, 40, kLow), Colour(settings_.background));
  EXPECT_EQ(At(image, 40, kMid + 3), Colour(settings_.background));
  EXPECT_EQ(At(image, 25, kHigh), Colour(settings_.text_frame));  // the edges stay
  EXPECT_EQ(At(image, 70, kHigh), Colour(settings_.unknown));
  EXPECT_EQ(At(image, 70, kLow), Colour(settings_.unknown));
  EXPECT_EQ(At(image, 70, kMid + 3), Colour(settings_.background));
  EXPECT_EQ(At(image, 95, kHigh), Colour(settings_.text_frame));
  EXPECT_EQ(At(image, 95, kMid + 3), Colour(settings_.background));
  const QImage chars = Draw(Row(kBusRow, kFormatChars), {Step(0, kRulerBefore, 0, "xx")});
  EXPECT_EQ(At(chars, 60, kMid + 3), Colour(settings_.background));
}

TEST_F(WavePainterTest, LevelsTakeTheColoursOfTheirStrengths) {
  // These have to be set before the table below, which copies the colours. The three differ from
  // each other, so a mix-up between them would show.
  settings_.high_z = ColourOf(255, 0, 255);
  settings_.disconnected = ColourOf(255, 255, 0);
  settings_.small = ColourOf(10, 20, 30);
  struct TCase {
    int code;
    int y;
    int32_t colour;
  };
  // A 0 takes its colour from class0 and a 1 from class1: Code(0, 5, 6) is pull and Code(1, 6, 7)
  // is supply. The z with 6 and 5 comes out as pull. Class 0 is high_z unless flag 0x20 makes it
  // disconnected.
  const TCase cases[] = {
      {Code(0, 5, 6), kLow, settings_.pull},   {Code(1, 6, 7), kHigh, settings_.supply},
      {Code(0, 0, 6), kLow, settings_.high_z}, {Code(0, 0, 6, 0x20), kLow, settings_.disconnected},
      {Code(1, 6, 1), kHigh, settings_.small}, {Code(3, 6, 5), kMid, settings_.pull},
      {Code(0, 3, 3), kLow, settings_.weak},
  };
  for (const TCase& c : cases) {
    // The step lies before the view and nothing follows, so column 50 shows the plain level, with
    // no edge near it.
    const QImage image = Draw(Row(kScalarRow), {Step(0, kRulerBefore, c.code)});
    EXPECT_EQ(At(image, 50, c.y), Colour(c.colour)) << std::hex << c.code;
  }
  // Flag 0x10 draws the edge over the whole height, even without a change
  // of level.
  const QImage edge =
      Draw(Row(kScalarRow), {Step(0, kRulerBefore, Code(1)), Step(50, kRulerInside, Code(1, 6, 6, 0x10))});
  // Both steps are 1, whose line runs at kHigh. Only the flagged edge can put the strong colour at
  // heights 12 and 20 of this column.
  EXPECT_EQ(At(edge, 50, kMid), Colour(settings_.strong));
  EXPECT_EQ(At(edge, 50, kLow - 1), Colour(settings_.strong));
}

// A row of its own colour: its rails, edges, levels and ticks in it; x
// stays in the Unknown colour.
TEST_F(WavePainterTest, ARowsOwnColour) {
  const int32_t own = ColourOf(255, 165, 0);
  TKxWaveWire bus = Row(kBusRow);
  bus.colour = own;
  const QImage boxes = Draw(bus, {Step(0, kRulerBefore, 0, "1"), Step(40, kRulerInside, 0, "2")});
  EXPECT_EQ(At(boxes, 20, kHigh), Colour(own));
  EXPECT_EQ(At(boxes, 40, kMid), Colour(own));
  TKxWaveWire scalar = Row(kScalarRow);
  scalar.colour = own;
  const QImage levels = Draw(scalar, {Step(0, kRulerBefore, Code(0, 5, 7)), Step(30, kRulerInside, Code(2)),
                                      Step(70, kRulerInside, Code(1, 0, 0))});
  EXPECT_EQ(At(levels, 10, kLow), Colour(own));
  EXPECT_EQ(At(levels, 50, kMid), Colour(settings_.unknown));
  EXPECT_EQ(At(levels, 85, kHigh), Colour(own));
  TKxWaveWire event = Row(kEventRow);
  event.colour = own;
  const QImage ticks = Draw(event, {Step(0, kRulerBefore, Code(0)), Step(60, kRulerInside, Code(1))});
  EXPECT_EQ(At(ticks, 60, kMid), Colour(own));
}

TEST_F(WavePainterTest, EventsAreTicksAlsoAtTheViewsFirstTime) {
  // Each event is a pair of steps, 1 at its time and 0 one unit later. The first is marked
  // kRulerAtStart, not kRulerBefore: it happens on the view's first time and so gets its tick.
  const QImage image =
      Draw(Row(kEventRow), {Step(0, kRulerAtStart, Code(1)), Step(1, kRulerInside, Code(0)),
                            Step(60, kRulerInside, Code(1)), Step(61, kRulerInside, Code(0))});
  const QColor strong = Colour(settings_.strong);
  EXPECT_EQ(At(image, 0, kMid), strong);  // the tick at the left edge
  EXPECT_EQ(At(image, 60, kMid), strong);
  EXPECT_EQ(At(image, 30, kLow), strong);  // the base line
  EXPECT_EQ(At(image, 30, kMid), Colour(settings_.background));
}

TEST_F(WavePainterTest, RealsInTheirThreeStyles) {
  TKxWaveWire row = Row(kTypeClassRealFirst);
  // The limits set the scale: 0 lies at kLow (21), 10 at kHigh (3), and 5 halfway at kMid (12).
  row.realMin = 0;
  row.realMax = 10;
  auto real = [](uint64_t t, int flags, double v) {
    TKxTraceStep step = Step(t, flags);
    step.real = v;
    return step;
  };
  const std::vector<TKxTraceStep> steps = {real(0, kRulerBefore, 0), real(50, kRulerInside, 10),
                                           real(100, kRulerAtEnd, 10)};
  const QColor strong = Colour(settings_.strong), background = Colour(settings_.background);
  row.format = 386;  // a line from sample to sample
  QImage image = Draw(row, steps);
  // Halfway between the samples 0 at time 0 and 10 at time 50 the line stands at 5, which is
  // height 12. From 50 on both samples are 10, so it stays at the top.
  EXPECT_EQ(At(image, 25, kMid), strong);
  EXPECT_EQ(At(image, 75, kHigh), strong);
  EXPECT_EQ(At(image, 25, kLow), background);
  row.format = 387;  // steps
  image = Draw(row, steps);
  // The value 0 is held up to the next sample, so column 25 is at the bottom. The jump to 10 is a
  // vertical edge through mid height at 50.
  EXPECT_EQ(At(image, 25, kLow), strong);
  EXPECT_EQ(At(image, 50, kMid), strong);
  EXPECT_EQ(At(image, 25, kMid), background);
  row.format = 389;  // points: the sample at 50 alone
  image = Draw(row, steps);
  EXPECT_EQ(At(image, 50, kHigh), strong);
  EXPECT_EQ(At(image, 25, kLow), background);
  EXPECT_EQ(At(image, 75, kHigh), background);
  // One value all along: a bus of its texts.
  row.realMin = row.realMax = 10;
  // Equal limits leave no range to scale by, so the row is drawn as a bus even though its format
  // still asks for points. The upper rail at column 50 shows it.
  image = Draw(row, {Step(0, kRulerBefore, 0, "10")});
  EXPECT_EQ(At(image, 50, kHigh), Colour(settings_.text_frame));
}

// A vector as an analog trace of its numbers: levels between the range's
// ends, a dense column's range as one stroke, x stretches as one box in
// the Unknown colour, the view's range where the dump's is not read.
TEST_F(WavePainterTest, VectorsAsAnalogTraces) {
  TKxWaveWire row = Row(kBusRow, kFormatHex);
  row.analog = kAnalogSteps;
  row.numberFormat = row.format;
  row.numberMin = 0;
  row.numberMax = 18;  // 18 levels over the 18 pixels from low to high
  auto number = [](uint64_t t, int flags, double v, std::size_t changes = 1) {
    TKxTraceStep step = Step(t, flags, 0, nullptr, changes);
    step.real = v;
    step.no_value = std::isnan(v);
    return step;
  };
  TKxTraceStep dense = number(40, kRulerInside, 9, 6);
  dense.low = 3;
  dense.high = 18;
  const QImage image = Draw(row, {number(0, kRulerBefore, 0), number(20, kRulerInside, 9), dense,
                                  number(60, kRulerInside, NAN), number(65, kRulerInside, NAN),
                                  number(80, kRulerInside, 18), number(100, kRulerAtEnd, 18)});
  const QColor strong = Colour(settings_.strong), unknown = Colour(settings_.unknown);
  EXPECT_EQ(At(image, 10, kLow), strong);           // 0 at the low rail
  EXPECT_EQ(At(image, 30, kLow - 9), strong);       // 9 half way up
  EXPECT_EQ(At(image, 40, kHigh), strong);          // the column's largest ...
  EXPECT_EQ(At(image, 40, kLow - 3), strong);       // ... down to its smallest
  EXPECT_EQ(At(image, 40, kLow - 1), Colour(settings_.background));
  EXPECT_EQ(At(image, 62, kMid), unknown);          // x from 60 to 80, one box
  EXPECT_EQ(At(image, 70, kMid), unknown);
  EXPECT_EQ(At(image, 90, kHigh), strong);          // 18 at the high rail
  // An x among a dense column's values marks it whole.
  dense.unknown = true;
  const QImage glitch = Draw(row, {number(0, kRulerBefore, 0), dense});
  EXPECT_EQ(At(glitch, 40, kLow), unknown);
  // Scaled over the view: its own smallest and largest.
  row.analogView = true;
  const QImage view = Draw(row, {number(0, kRulerBefore, 4), number(50, kRulerInside, 6)});
  EXPECT_EQ(At(view, 25, kLow), strong);
  EXPECT_EQ(At(view, 75, kHigh), strong);
  // One value all along: a line at mid height.
  const QImage flat = Draw(row, {number(0, kRulerBefore, 4)});
  EXPECT_EQ(At(flat, 50, kMid), strong);
  // A change and a dense column right after it: no pixel left out between.
  row.analogView = false;
  TKxTraceStep next = number(31, kRulerInside, 9, 3);
  next.low = 8;
  next.high = 10;
  const QImage joined = Draw(row, {number(0, kRulerBefore, 9), number(30, kRulerInside, 9), next});
  for (int x = 28; x <= 33; ++x) EXPECT_EQ(At(joined, x, kLow - 9), strong) << x;
}

TEST_F(WavePainterTest, CellsUnderEightPixelsKeepAMarginOfOne) {
  const QImage image = Draw(Row(kBusRow), {Step(0, kRulerBefore, 0, "1")}, 6);
  EXPECT_EQ(At(image, 50, 1), Colour(settings_.text_frame));
  EXPECT_EQ(At(image, 50, 5), Colour(settings_.text_frame));
  EXPECT_EQ(At(image, 50, 0), Colour(settings_.background));
}

TEST_F(WavePainterTest, RealLimitsNeedThreeLinesOfTheValueCell) {
  TKxWaveWire row = Row(kTypeClassRealFirst, 386);
  row.realMin = -2.5;
  row.realMax = 12;
  const int h = TextHeight();
  // DrawRealLimits paints over the white fill without a ground of its own, so a pixel that isn't
  // white is part of a tick or a text.
  auto draw = [&](int height) {
    QImage image(100, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(RenderFont());
    fit_.SetFont(RenderFont());
    TKxWavePainter(painter, settings_, fit_, h).DrawRealLimits(row, {0, 0, 100, height});
    return image;
  };
  const int tall = 3 * h;
  const QImage image = draw(tall);
  // The ticks lie an eighth of the height from either end. With a text height of 16 the cell is 48
  // high, d is 6 and the ticks are at 6 and 42.
  const int d = tall / 8;
  const QColor text = Colour(settings_.text_color);
  EXPECT_EQ(At(image, 97, d), text);  // the ticks at the right end
  EXPECT_EQ(At(image, 97, tall - d), text);
  EXPECT_EQ(At(image, 94, d), QColor(Qt::white));
  bool top_text = false, bottom_text = false;  // "12" above, "-2.5" below
  // The scan covers one text height below the upper tick and one above the lower tick. It stops at
  // column 39, well short of the ticks at the right end, so only text can be found.
  for (int x = 2; x < 40; ++x) {
    for (int y = d + 1; y < d + h; ++y) top_text = top_text || At(image, x, y) != QColor(Qt::white);
    for (int y = tall - d - h; y < tall - d; ++y)
      bottom_text = bottom_text || At(image, x, y) != QColor(Qt::white);
  }
  EXPECT_TRUE(top_text && bottom_text);
  // Four pixels short of three text heights, nothing is drawn. The check looks where the upper
  // tick would be, an eighth down this lower cell.
  const QImage low = draw(3 * h - 4);
  EXPECT_EQ(At(low, 97, (3 * h - 4) / 8), QColor(Qt::white));
}

TEST_F(WavePainterTest, TextsAreCutToTheirBox) {
  fit_.SetFont(RenderFont());
  const int narrow = fit_.Metrics().horizontalAdvance("1");
  EXPECT_EQ(fit_.Fit("12", 100), "12");
  const QString cut = fit_.Fit("1234567890abcdef", 40);
  EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
  // The limit of 40 holds for the cut text together with its ellipsis.
  EXPECT_LE(fit_.Metrics().horizontalAdvance(cut), 40);
  // A box narrower than one digit gets an empty text, not a lone ellipsis.
  EXPECT_TRUE(fit_.Fit("1234", narrow - 1).isEmpty());
  // The walk reads texts for every box the painter can write into.
  TKxDisplaySettings settings;
  QImage image(1, 1, QImage::Format_RGB32);
  QPainter painter(&image);
  // WalkPictureTest passes this gap to the swept walk. Were it larger than the narrowest box that
  // can hold a character, the walk could leave out a text that the painter has room for.
  EXPECT_EQ(TKxWavePainter(painter, settings, fit_, TextHeight()).TextGap(), fit_.NarrowestCharacter() + 2);
  EXPECT_LE(fit_.NarrowestCharacter(), narrow);
}

// ---- From the kernel, both ways ---------------------------------------------

std::string SparseDump() {
  std::string dump = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 8 " bus [7:0] $end
$var reg 1 # flag $end
$var event 1 $ ev $end
$var real 64 % level $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
b0 "
x#
r0.5 %
$end
)";
  // clk changes every 10, with 1 at odd multiples and 0 at even ones. The other signals change at
  // their own multiples, so some times hold several changes: at 120 clk, bus, flag and level all
  // get a value.
  for (int t = 10; t <= 400; t += 10) {
    dump += "#" + std::to_string(t) + "\n" + (t % 20 ? "1!\n" : "0!\n");
    // At 30 the bus gets b1x00 and at 60 b10100, taking turns from there. The last digit is always
    // 0 because t is a multiple of 10.
    if (t % 30 == 0) dump += "b" + std::string(t % 60 ? "1x0" : "1010") + std::to_string(t % 2) + " \"\n";
    if (t == 50) dump += "1#\n";
    if (t == 120) dump += "z#\n";
    if (t == 200) dump += "0#\n";
    if (t % 70 == 0) dump += "1$\n";
    // The division is exact, as t is a multiple of 40 here. The values rise from 1 * 0.75 - 2 =
    // -1.25 at 40 to 5.5 at 400, so the line crosses zero.
    if (t % 40 == 0) dump += "r" + std::to_string(t / 40 * 0.75 - 2) + " %\n";
  }
  return dump;
}

class WalkPictureTest : public ViewerFixture {
 protected:
  // Draws the model's rows below each other, 24 pixels high at a distance of 30, with traces from
  // one of the two walks. Painter, font, ruler and settings are the same either way, so a
  // difference between two pictures comes from the traces.
  QImage Picture(TKxWaveformModel& model, bool swept, int width) {
    const int height = 30 * static_cast<int>(model.rows.Count());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    painter.setFont(RenderFont());
    TKxTextFit fit;
    fit.SetFont(RenderFont());
    const int text_height = QFontMetrics(RenderFont()).boundingRect("WpMgjq").height() + 2;
    // The ruler has to match the current view and width before the walk takes it over in SetView
    // and the painter uses it.
    model.SyncRuler(0, width);
    TKxWaveWalk walk;
    walk.SetView(model.ruler);
    for (std::size_t r = 0; r < model.rows.Count(); ++r) {
      TKxWavePainter wave(painter, settings_, fit, text_height);
      const TKxRowTrace trace = swept ? walk.Swept(window_->Host(), model.rows[r], wave.TextGap())
                                      : walk.Plain(window_->Host(), model.rows[r], model.ruler);
      const int top = 30 * static_cast<int>(r);
      // The clip keeps a row's drawing inside its 24 lines, so the gray strip of 6 below it stays
      // untouched.
      painter.setClipRect(0, top, width, 24);
      wave.DrawRow(model.rows[r], trace, model.ruler, {0, top, width, top + 24});
    }
    return image;
  }

  TKxDisplaySettings settings_;
};

TEST_F(WalkPictureTest, SparseSignalsLookTheSameSweptAndWalked) {
  ASSERT_TRUE(Open(WriteDump(SparseDump())));
  TKxTimeSettings time;
  time.SetPrecision(window_->Host().Precision());
  TKxWaveformModel model(window_->Host(), time);
  // The view is reset and the model brought up to date with the loaded dump before rows are added.
  model.ResetView();
  model.RefreshAfterRun();
  std::vector<TKxVar*> vars;
  for (const char* name : {"top.clk", "top.bus", "top.flag", "top.ev", "top.level"}) {
    vars.push_back(window_->Host().FindVar(name));
    ASSERT_NE(vars.back(), nullptr) << name;
  }
  model.AddSignals(vars);
  model.rows[4].format = 386;  // the real as a line
  // Row 4 is top.level, the last name added. If it weren't drawn as an analog line, the comparison
  // would pass without covering that style.
  ASSERT_EQ(DrawingOf(model.rows[4]), TKxRowDrawing::kAnalog);
  // Views where the changes lie a pixel and more apart, also starting and
  // ending between changes.
  struct TView {
    uint64_t from, to;
    int width;
  };
  // The scales are 1, about 2.2, 2 and 50 pixels a time unit, so changes 10 units apart are at
  // least 10 pixels apart. 35 and 215 fall between changes, while 120 is a time where several
  // signals change at once.
  for (const TView& v : {TView{0, 401, 401}, TView{0, 401, 900}, TView{35, 215, 360}, TView{120, 121, 50}}) {
    model.view.Set(model.view.FullStart(), model.view.FullEnd(), Time(v.from), Time(v.to));
    const QImage swept = Picture(model, true, v.width);
    const QImage plain = Picture(model, false, v.width);
    EXPECT_TRUE(swept == plain) << "view " << v.from << ".." << v.to << " in " << v.width;
  }
  // Several changes of the bus a column, x among them: the swept picture
  // marks those columns in the Unknown colour, where the plain walk's
  // edges fall on top of each other.
  model.view.Set(model.view.FullStart(), model.view.FullEnd(), Time(0), Time(401));
  // At 10 pixels for 401 units a column spans about 40 units. The bus changes every 30, so some
  // columns hold two changes: 90 and 120 both fall into the third.
  EXPECT_FALSE(Picture(model, true, 10) == Picture(model, false, 10));
}

}  // namespace
}  // namespace KelvoxTest
