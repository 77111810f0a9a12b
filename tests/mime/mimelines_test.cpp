/*
 * Checks the line store used to build MIME messages: TMimeLines keeps lines in order and writes
 * each followed by CRLF, and TLineBlock holds lines, either one by one or cut at a fixed stride
 * from a TByteBuffer. Lists that share lines through AddLines or copying are checked to keep their
 * own content when either side changes. TByteBuffer is checked for copy, move, insert and shrink.
 * TLargeBufferReuse is checked to hand freed large buffers back to later large buffers, but only
 * for buffers freed on its own thread while it lives.
 */
#include "mail/mime/mimelines.h"

#include <gtest/gtest.h>

#include <thread>

namespace kurno::mime {
namespace {

TEST(MimeLines, KeepsLinesInOrderWithTheirWireForm) {
  TMimeLines lines;
  lines.Add("b");
  lines.Add("");
  lines.Insert(0, "a");
  // An index past the end appends, and indexing past the last line below returns an empty string.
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
  // whole takes body's lines here; changes made to either list afterwards must not show in the
  // other.
  whole.AddLines(body);
  whole.Add("tail");
  whole.Insert(1, "inserted");
  body.Add("three");
  body.Insert(0, "zero");
  EXPECT_EQ(whole.ToVector(), (std::vector<std::string>{"head", "inserted", "one", "two", "tail"}));
  EXPECT_EQ(body.ToVector(), (std::vector<std::string>{"zero", "one", "two", "three"}));
  // The copy keeps its five lines after the list it came from is cleared.
  const TMimeLines copy = whole;
  whole.Clear();
  EXPECT_EQ(copy.Count(), 5u);
  EXPECT_TRUE(whole.Empty());
}

TEST(MimeLines, LinesMayHoldLineBreakBytes) {
  TLineBlock block;
  // A line may hold CR LF inside it and still counts as one line, and an empty block adds none.
  block.AddLine("a\r\nb");
  block.AddLine("c");
  TMimeLines lines;
  lines.AddBlock(std::move(block));
  lines.AddBlock(TLineBlock{});
  ASSERT_EQ(lines.Count(), 2u);
  EXPECT_EQ(lines[0], "a\r\nb");
  EXPECT_EQ(lines[1], "c");
}

TEST(MimeLines, FixedLengthBlocksTakeChangesLikeAnyOther) {
  TByteBuffer text;
  text.Append("aaaa\r\nbbbb\r\ncc\r\n");
  TLineBlock block;
  // Stride 6 is four characters plus CRLF; the last line "cc" is shorter, so the block still
  // counts three lines.
  block.AssignUniform(std::move(text), 6);
  ASSERT_EQ(block.Count(), 3u);
  EXPECT_EQ(block.Line(2), "cc");
  TLineBlock copy = block;
  // Editing the copy, even in the middle, must leave the original block's text and count as they
  // were.
  copy.InsertLine(1, "new");
  copy.AddLine("end");
  EXPECT_EQ(copy.Text(), "aaaa\r\nnew\r\nbbbb\r\ncc\r\nend\r\n");
  EXPECT_EQ(copy.Line(1), "new");
  EXPECT_EQ(copy.Line(4), "end");
  // The original is untouched.
  EXPECT_EQ(block.Text(), "aaaa\r\nbbbb\r\ncc\r\n");
  EXPECT_EQ(block.Count(), 3u);
}

TEST(MimeLines, ByteBuffersCopyMoveAndGrow) {
  TByteBuffer a;
  for (int i = 0; i < 1000; ++i) a.Append("0123456789");
  a.Insert(5, "xy");
  // 1000 × 10 bytes plus the 2 inserted is 10002.
  EXPECT_EQ(a.size(), 10002u);
  EXPECT_EQ(a.view().substr(0, 9), "01234xy56");
  TByteBuffer b = a;
  TByteBuffer c = std::move(a);
  EXPECT_EQ(b.view(), c.view());
  // The moved-from buffer is left empty.
  EXPECT_EQ(a.size(), 0u);
  // Drops the last 2 bytes, so the buffer that ended in "…0123456789" now ends in "567".
  b.Shrink(2);
  EXPECT_EQ(b.view().substr(b.size() - 3), "567");
  c = b;
  EXPECT_EQ(c.view(), b.view());
}

TEST(MimeLines, LargeBuffersAreReusedWithoutMixingContent) {
  const size_t big = 3u << 20;
  // Buffers freed while this object lives may be kept and handed to later large buffers on this
  // thread.
  TLargeBufferReuse reuse;
  const char* first = nullptr;
  {
    TByteBuffer a;
    a.Append(std::string(big, 'x'));
    first = a.data();
  }
  TByteBuffer b;
  b.Append(std::string(big - 10, 'y'));
  // The freed buffer is handed on, and only what was written counts.
  EXPECT_EQ(b.data(), first);
  // b was given the freed 3 MiB buffer, yet its view shows only the big − 10 bytes it wrote, not
  // any of the old 'x' bytes.
  EXPECT_EQ(b.view(), std::string(big - 10, 'y'));
  TByteBuffer small;
  small.Append("z");
  EXPECT_EQ(small.view(), "z");
}

// Reuse is the choice of the thread that asks for it: buffers freed on other
// threads, small ones, or freed after the reuse ended, are not kept.
TEST(MimeLines, OnlyTheThreadThatAsksKeepsLargeBuffers) {
  const size_t big = 2u << 20;
  // Nothing is kept from the other thread's buffer or from the small one, so the first Take finds
  // nothing.
  TLargeBufferReuse reuse;
  size_t got = 0;
  std::thread([&] {
    TByteBuffer other;
    other.Append(std::string(big, 'o'));
  }).join();
  {
    TByteBuffer small;
    small.Append(std::string(100, 's'));
  }
  EXPECT_EQ(reuse.Take(1, got), nullptr);
  const char* kept = nullptr;
  {
    TByteBuffer mine;
    mine.Append(std::string(big, 'm'));
    kept = mine.data();
  }
  // The buffer freed on this thread is handed back, with got set to its full size, at least big.
  char* taken = reuse.Take(big, got);
  EXPECT_EQ(taken, kept);
  EXPECT_GE(got, big);
  reuse.Keep(taken, got);                        // handed back, freed with `reuse`
  EXPECT_EQ(reuse.Take(big * 2, got), nullptr);  // too small for that
}

}  // namespace
}  // namespace kurno::mime
