/*
 * Checks the help window's text and layout helpers with plain values, without opening a window.
 * Size markers in a text become HTML spans, with sizes worked out in half points from a base size
 * and a percentage. The page layout divides a width between picture and text, and the topic
 * captions are compared as text.
 */
#include <gtest/gtest.h>

#include "viewer/model/kx_help_text.h"

using namespace Kelvox;

namespace {

TEST(HelpTextTest, SizeMarkers) {
  // 130 is a percentage of the base size: 10 pt * 130 / 100 is 13 pt, or 26 half points.
  EXPECT_EQ(HelpHalfPoints(10, 130), 26);
  EXPECT_EQ(HelpHalfPoints(9, 110), 20);  // 19.8 rounds to 20
  struct Case {
    const char* text;
    const char* html;
  };
  const Case cases[] = {
      {"$_F130Title$_f body", "<span style=\"font-size:13pt\">Title</span><span style=\"font-size:10pt\"> body</span>"},
      {"a $_F105b", "a <span style=\"font-size:10.5pt\">b</span>"},
      {"cost $5 and $_x", "cost $5 and $_x"},  // other "$" stay
      {"$_F13", "$_F13"},                      // too few digits: not a marker
      {"end$", "end$"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceSizeMarkers(c.text, 10), c.html) << c.text;
}

TEST(HelpTextTest, ThePictureTakesAShareAndTheTextTheRest) {
  struct Case {
    const char* name;
    int page, width, height;
    TKxHelpLayout want;
  };
  const Case cases[] = {
      {"a wide page: scaled into two fifths", 1200, 1200, 750, {480, 456, 285}},
      {"a small picture keeps its size", 1200, 300, 200, {324, 300, 200}},
      {"a narrow page", 500, 1200, 750, {200, 176, 110}},
      {"no picture", 1000, 0, 0, {24, 0, 0}},
      {"no page yet", 0, 1200, 750, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Wide page: two fifths of 1200 is 480, less a 24 pixel margin 456, and the height follows as
    // 456 * 750 / 1200 = 285.
    const TKxHelpLayout got = HelpPageLayout(c.page, c.width, c.height);
    EXPECT_EQ(got.picture_pane, c.want.picture_pane) << c.name;
    EXPECT_EQ(got.picture_width, c.want.picture_width) << c.name;
    EXPECT_EQ(got.picture_height, c.want.picture_height) << c.name;
  }
}

TEST(HelpTextTest, TopicCaptions) {
  EXPECT_STREQ(kHelpTopic[0].caption, "Quick Start");
  EXPECT_STREQ(kHelpTopic[1].caption, "Help|Console");
  EXPECT_STREQ(kHelpTopic[2].caption, "Help|Hierarchy");
  EXPECT_STREQ(kHelpTopic[3].caption, "Help|Waveform");
}

}  // namespace
