// The help page, the about box, and printing the window.
#include <QFile>
#include <QLayout>
#include <QLabel>
#include <QPixmap>
#include <QPageSize>
#include <QPrinter>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/dialogs/kx_settings_dialogs.h"
#include "viewer/model/kx_window_start.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/kx_about_box.h"
#include "viewer/kx_help_page.h"
#include "viewer/waveform/kx_print_dialog.h"
#include "viewer/waveform/model/kx_print_layout.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// Checks the help topics, the about box, the print dialog, the arithmetic of the print scalings
// and the PDF files the window prints. The help and PDF tests work on the fixture's window, while
// the dialog and layout tests build what they need without it. The printing parts share a scaling
// number from 0 to 2: the dialog stores it in the caller's variable, and PrintWindow takes it as
// an argument.
class HelpPageTest : public ViewerFixture {};

TEST_F(HelpPageTest, TopicsShowTheirTextAndCaption) {
  // Both arrays are indexed by topic: topic 1 must show the text "Command Input" and rename the
  // help tab, the one at index 3, to "Help|Console".
  const char* headings[4] = {"Loading Simulation Results", "Command Input", "Filters", "Time Ruler"};
  const char* captions[4] = {"Quick Start", "Help|Console", "Help|Hierarchy", "Help|Waveform"};
  for (int topic = 0; topic < 4; ++topic) {
    window_->ShowHelpTopic(topic);
    EXPECT_EQ(window_->PageControl()->currentWidget(), window_->HelpPage());
    EXPECT_EQ(window_->PageControl()->tabText(3), captions[topic]);
    const QString text = window_->HelpPage()->HelpMemo()->toPlainText();
    EXPECT_TRUE(text.contains(headings[topic])) << topic;
    EXPECT_FALSE(text.contains("$_")) << topic;  // every marker replaced
  }
  // The text can be neither selected nor clicked.
  EXPECT_EQ(window_->HelpPage()->HelpMemo()->textInteractionFlags(), Qt::NoTextInteraction);
}

TEST_F(HelpPageTest, ThePictureIsFramedAndScaledAndTheTextTakesTheRest) {
  // A fixed size, shown and settled before measuring, since both the picture's scale and the
  // text's width are checked against the laid-out page.
  window_->resize(1200, 750);
  window_->show();
  window_->ShowHelpTopic(0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  Settle();
  TKxHelpPage* page = window_->HelpPage();
  QLabel* picture = page->Picture();
  EXPECT_EQ(picture->frameShape(), QFrame::Box);
  const QPixmap shown = picture->pixmap();
  ASSERT_FALSE(shown.isNull());
  // The unscaled picture, as the measure for the shown one: if it were 1000 pixels wide, the
  // label's would have to stay under 900. The shown width is taken in device-independent pixels,
  // so a high-density screen does not double it.
  const QPixmap full(":/kelvox/help/general.png");
  // Smaller than the window it shows, so it does not pass for it.
  EXPECT_LT(shown.deviceIndependentSize().width(), full.width() * 0.9);
  EXPECT_GT(page->HelpMemo()->width(), page->width() / 2);
}

TEST(AboutBoxTest, Texts) {
  TFormKelvoxDLLAboutBox about;
  EXPECT_EQ(about.windowTitle(), "About Kelvox Waveform Viewer");
  // Gathers the text of every label, so the checks do not depend on the labels' order or nesting.
  QStringList labels;
  for (QLabel* label : about.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains("Kelvox Waveform Viewer"));
  EXPECT_TRUE(labels.contains("Version 0.3.1"));
}

// The dialog uses one int both ways: it reads the preselected scaling from it, then sets it to
// kPrintCancelled, and only OK stores the checked item's number. A caller therefore sees a cancel
// unless OK was pressed, and has to keep the int alive as long as the dialog.
TEST(PrintDialogTest, PreselectionAndChoice) {
  struct Case {
    int scaling;
    int checked;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{0, 0}}) {
    int choice = c.scaling;
    TFormPrint dialog(nullptr, &choice, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Kelvox Print");
    EXPECT_TRUE(dialog.Item(c.checked)->isChecked()) << c.scaling;
    EXPECT_EQ(choice, kPrintCancelled);  // until OK
    dialog.ButtonCancelClick();
    EXPECT_EQ(choice, kPrintCancelled);
  }
  int choice = 1;
  TFormPrint dialog(nullptr, &choice, nullptr);
  // Differs from the preselected 1, so the 2 read after OK can only come from the checked button.
  dialog.Item(2)->setChecked(true);
  dialog.ButtonOkClick();
  EXPECT_EQ(choice, 2);
}

// Each small dialog is wide enough for its whole title (a window manager
// cuts what does not fit).
TEST(PrintDialogTest, DialogsAreWideEnoughForTheirTitles) {
  int choice = 1;
  TFormPrint print(nullptr, &choice, nullptr);
  TKxDisplaySettings settings;
  TFormCosoleColors console(settings, nullptr);
  TFormWfSettings waveform(settings, nullptr);
  // The list's type is spelled out because the three dialogs are of different classes and no
  // common type would be deduced.
  for (QDialog* dialog : std::initializer_list<QDialog*>{&print, &console, &waveform}) {
    // The dialogs are never shown, so their layouts are run by hand before the widths are read.
    dialog->layout()->activate();
    QFont bold = dialog->font();
    bold.setBold(true);
    EXPECT_GE(dialog->width(), TitleFitWidth(QFontMetrics(bold).horizontalAdvance(dialog->windowTitle())))
        << dialog->windowTitle().toStdString();
  }
}

TEST(PrintLayoutTest, ThreeScalings) {
  // A 600 x 400 window at 96 dpi on a page of 4800 x 6000 dots at 600 dpi.
  const TKxPrintRect none = PrintRectOf(TKxPrintScaling::kNone, 600, 400, 96, 600, 4800, 6000);
  // Without scaling, a window pixel becomes one printer dot: 600 pixels stay 600.
  EXPECT_DOUBLE_EQ(none.width, 600);
  const TKxPrintRect same = PrintRectOf(TKxPrintScaling::kProportional, 600, 400, 96, 600, 4800, 6000);
  // Keeps the size in inches: 600 dpi over 96 dpi is 6.25, so 600 x 400 becomes 3750 x 2500.
  EXPECT_DOUBLE_EQ(same.width, 3750);
  EXPECT_DOUBLE_EQ(same.height, 2500);
  const TKxPrintRect fit = PrintRectOf(TKxPrintScaling::kFit, 600, 400, 96, 600, 4800, 6000);
  // The smaller of the two ratios wins, 4800 / 600 = 8 against 6000 / 400 = 15, so the width fills
  // the page and the height is 400 * 8 = 3200.
  EXPECT_DOUBLE_EQ(fit.width, 4800);
  EXPECT_DOUBLE_EQ(fit.height, 3200);
  // An empty window gives an empty rectangle.
  EXPECT_DOUBLE_EQ(PrintRectOf(TKxPrintScaling::kFit, 0, 400, 96, 600, 4800, 6000).width, 0);
}

class PrintTest : public ViewerFixture {};

TEST_F(PrintTest, EachScalingPrintsOnePageToAPdfFile) {
  ASSERT_TRUE(Open(ExampleDump()));
  window_->PageControl()->setCurrentIndex(2);
  for (int scaling = 0; scaling < 3; ++scaling) {
    const std::string path = WriteDump("") + ".pdf";
    paths_.push_back(path);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    ASSERT_TRUE(window_->PrintWindow(printer, scaling)) << scaling;
    QFile pdf(QString::fromStdString(path));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after "Page" is part of each pattern, so that the "/Type /Pages" node of the
    // PDF's page tree is not counted as a page.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1)
        << scaling;
  }
}

int PdfPages(const QByteArray& bytes) {
  return static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "));
}

TEST_F(PrintTest, TheWaveformPageIsDrawnOntoThePrinterOverSeveralPages) {
  EXPECT_EQ(window_->PrintScaling(), 0);  // "Print to fit page" first
  ASSERT_TRUE(Open(ExampleDump()));
  std::vector<TKxVar*> rows;
  // 4 names times 30 copies make 120 rows; the same signal may stand in many rows.
  for (const char* name : {"top.clk", "top.core.data", "top.core.addr", "top.temperature"}) {
    for (int copy = 0; copy < 30; ++copy) rows.push_back(window_->Host().FindVar(name));
  }
  window_->WaveformPage()->AddSignals(rows);
  window_->resize(900, 600);
  window_->show();
  window_->PageControl()->setCurrentIndex(2);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  Settle();
  // Kept to compare after printing, which must not leave the grid scrolled.
  const int top = window_->WaveformPage()->Model().grid.TopRow();
  const std::string path = WriteDump("") + ".pdf";
  paths_.push_back(path);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  // Sets the paper explicitly, so that the page count below does not hang on the machine's default
  // size.
  printer.setPageSize(QPageSize(QPageSize::A4));
  ASSERT_TRUE(window_->PrintWindow(printer, 0));
  QFile pdf(QString::fromStdString(path));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  // 120 rows do not fit one A4 page at the screen's row height.
  EXPECT_GE(PdfPages(bytes), 2);
  // Drawn, not a picture of the screen: text in fonts and no image.
  EXPECT_TRUE(bytes.contains("/Font"));
  EXPECT_FALSE(bytes.contains("/Subtype /Image"));
  // The screen's grid is as it was.
  EXPECT_EQ(window_->WaveformPage()->Model().grid.TopRow(), top);
}

}  // namespace
}  // namespace KelvoxTest
