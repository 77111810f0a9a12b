#include "mail/mime/mimelines.h"

#include <gtest/gtest.h>

namespace kurno::mime {
namespace {

TEST(MimeLines, KeepsLinesInOrderWithTheirWireForm) {
  TMimeLines lines;
  lines.Add("b");
  lines.Add("");
  lines.Insert(0, "a");
  lines.Insert(99, "c");
  ASSERT_EQ(lines.Count(), 4u);
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(lines.Text(), "a\r\nb\r\n\r\nc\r\n");
  EXPECT_EQ(lines.TextSize(), lines.Text().size());
  EXPECT_EQ(lines[3], "c");
  EXPECT_EQ(lines[4], "");
}

TEST(MimeLines, SharedLinesAreNotChangedThroughAnotherList) {
  TMimeLines body;
  body.Add("one");
  body.Add("two");
  TMimeLines whole;
  whole.Add("head");
  whole.AddLines(body);
  whole.Add("tail");
  whole.Insert(1, "inserted");
  body.Add("three");
  body.Insert(0, "zero");
  EXPECT_EQ(whole.ToVector(), (std::vector<std::string>{"head", "inserted", "one", "two", "tail"}));
  EXPECT_EQ(body.ToVector(), (std::vector<std::string>{"zero", "one", "two", "three"}));
  const TMimeLines copy = whole;
  whole.Clear();
  EXPECT_EQ(copy.Count(), 5u);
  EXPECT_TRUE(whole.Empty());
}

TEST(MimeLines, LinesMayHoldLineBreakBytes) {
  TLineBlock block;
  block.AddLine("a\r\nb");
  block.AddLine("c");
  TMimeLines lines;
  lines.AddBlock(std::move(block));
  lines.AddBlock(TLineBlock{});
  ASSERT_EQ(lines.Count(), 2u);
  EXPECT_EQ(lines[0], "a\r\nb");
  EXPECT_EQ(lines[1], "c");
}

}  // namespace
}  // namespace kurno::mime
