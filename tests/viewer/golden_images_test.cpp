// The waveform page rendered to files, against the few small pictures
// kept in tests/data/golden: the bundled example with two cursors, a dump
// of the drawing's edge cases, and a dense one. They are drawn with the
// DejaVu fonts (Debian's fonts-dejavu-core, which `make test` installs).
// KELVOX_BLESS_GOLDEN=1 writes the pictures anew instead of comparing; a
// picture that differs leaves itself and a diff image (the differing
// pixels red on a faded copy) in golden_out/ of the test's folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <string>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/model/kx_display_settings.h"
#include "viewer/waveform/kx_wave_render.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

QString GoldenPath(const std::string& name) {
  return QString(KELVOX_TEST_DATA) + "/golden/" + QString::fromStdString(name) + ".png";
}

bool Blessing() { return !qEnvironmentVariableIsEmpty("KELVOX_BLESS_GOLDEN"); }

// The differing pixels in red over a faded copy of the expected picture;
// the number of them through `count`.
QImage DiffImage(const QImage& want, const QImage& got, int& count) {
  count = 0;
  QImage diff(want.size(), QImage::Format_RGB32);
  for (int y = 0; y < want.height(); ++y) {
    for (int x = 0; x < want.width(); ++x) {
      const QRgb a = want.pixel(x, y), b = got.pixel(x, y);
      if (a != b) {
        diff.setPixel(x, y, qRgb(255, 0, 0));
        ++count;
      } else {
        const int grey = 192 + qGray(a) / 4;
        diff.setPixel(x, y, qRgb(grey, grey, grey));
      }
    }
  }
  return diff;
}

class GoldenImageTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    if (QFontInfo(RenderFont()).family() != "DejaVu Sans") GTEST_SKIP() << "DejaVu Sans is not installed";
  }

  void ExpectGolden(const std::string& name, const std::string& dump, TKxRenderRequest request) {
    ASSERT_TRUE(Open(dump));
    QDir out(QDir::current().filePath("golden_out"));
    ASSERT_TRUE(out.mkpath("."));
    const QString actual = out.filePath(QString::fromStdString(name) + ".png");
    request.out_path = Blessing() ? GoldenPath(name).toStdString() : actual.toStdString();
    ASSERT_EQ(RenderWaveformPage(window_->Host(), request, TKxDisplaySettings{}), "");
    if (Blessing()) return;
    const QImage want(GoldenPath(name)), got(actual);
    ASSERT_FALSE(want.isNull()) << "no golden picture " << GoldenPath(name).toStdString()
                                << "; KELVOX_BLESS_GOLDEN=1 makes it";
    ASSERT_EQ(got.size(), want.size()) << name;
    int differing = 0;
    const QImage diff = DiffImage(want.convertToFormat(QImage::Format_RGB32),
                                  got.convertToFormat(QImage::Format_RGB32), differing);
    if (differing == 0) {
      QFile::remove(actual);
      return;
    }
    const QString diff_path = out.filePath(QString::fromStdString(name) + ".diff.png");
    diff.save(diff_path);
    ADD_FAILURE() << name << ": " << differing << " pixels differ; see " << actual.toStdString() << " and "
                  << diff_path.toStdString();
  }
};

TEST_F(GoldenImageTest, TheExampleWithTwoCursors) {
  TKxRenderRequest request;
  request.width = 640;
  request.height = 260;
  request.cursors = {250, 640};
  ExpectGolden("example", ExampleDump(), request);
}

// A bus whose history starts inside the view ("no dump" before it), x
// between changes of a scalar, z at mid height, an event that fires at
// the view's first time, a real with one value, a value text too long for
// its box.
constexpr const char* kEdgesDump = R"($timescale 1ns $end
$scope module top $end
$var reg 8 ! late [7:0] $end
$var reg 1 " flag $end
$var event 1 # ev $end
$var real 64 $ same $end
$var reg 32 % word [31:0] $end
$var wire 1 & clk $end
$upscope $end
$enddefinitions $end
#0
0"
r2.5 $
b0 %
0&
#10
1#
1&
#20
x"
b10101010101010101010101010101011 %
0&
#30
1"
1&
#40
b11 !
z"
0&
#50
1#
b100 %
1&
#60
0"
b1 !
0&
#80
r2.5 $
1&
#100
0&
)";

TEST_F(GoldenImageTest, TheDrawingsEdgeCases) {
  TKxRenderRequest request;
  request.width = 480;
  request.height = 190;
  request.from = 10;  // the event fires at the view's first time
  request.to = 101;
  request.cursors = {45};
  ExpectGolden("edges", WriteDump(kEdgesDump), request);
}

std::string DenseDump() {
  std::string dump = R"($timescale 1ps $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 8 " count [7:0] $end
$var reg 1 # slow $end
$upscope $end
$enddefinitions $end
#0
0!
b0 "
0#
)";
  for (int t = 1; t <= 6000; ++t) {
    dump += "#" + std::to_string(t) + "\n" + (t % 2 ? "1!\n" : "0!\n");
    if (t % 4 == 0) dump += t == 2400 ? "bxxxxxxxx \"\n" : "b" + std::to_string(t / 4 % 2) + "1 \"\n";
    if (t % 1500 == 0) dump += t % 3000 ? "1#\n" : "0#\n";
  }
  return dump;
}

TEST_F(GoldenImageTest, DenseColumnsAsMarks) {
  TKxRenderRequest request;
  request.width = 400;
  request.height = 120;
  ExpectGolden("dense", WriteDump(DenseDump()), request);
}

}  // namespace
}  // namespace KelvoxTest
